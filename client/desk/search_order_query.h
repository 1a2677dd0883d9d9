#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/store/db_order.h"

namespace velmora::desk {

// The order-history dialog "历史订单查询": the replicated orders of the local
// order database whose order time lies between two days, newest first.
inline constexpr const char* kSearchOrderCaption = "历史订单查询";
inline constexpr const char* kSearchOrderBusyText = "正在查询";
inline constexpr const char* kSearchOrderDoneText = "查询完成";
inline constexpr std::array<const char*, 13> kSearchOrderColumns = {
    "委托时间", "账户", "代码",   "订单类型", "买卖",   "委托价格", "委手",
    "成手",     "状态", "手续费", "总成均价", "委托号", "提交单号"};

struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDay&) const = default;
};

// "YYYY-MM-DD" or "YYYYMMDD" of a day that exists; nothing otherwise.
std::optional<CalendarDay> parseCalendarDay(std::string_view text);

// One list row: the texts of the columns above, in order.
using SearchOrderRow = std::array<std::string, 13>;

// Display texts: side and status codes become their names, other texts
// stay; the average price is "%f" of total value / filled lots, "---" when
// either reads as 0.
std::string sideText(const std::string& an);
std::string statusText(const std::string& st);
std::string averagePriceText(const std::string& ps, const std::string& fnum);
SearchOrderRow searchOrderRow(const store::UserOrderRow& order);

// The query of the "查询" button: from the first day at 00:00:00 to the last
// day at 23:59:59 over `ot`, newest first. Nothing when the database cannot
// be read.
std::optional<std::vector<SearchOrderRow>> searchOrders(store::CDBOrder& orders, const CalendarDay& first,
                                                        const CalendarDay& last);

}  // namespace velmora::desk
