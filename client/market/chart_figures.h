#pragma once

#include <string>

#include "client/market/bar_list.h"
#include "client/market/chart_records.h"
#include "client/market/contract_store.h"
#include "client/records/depth_book.h"
#include "client/records/quote.h"

// How the chart records are filled from the store's data.
namespace velmora::market {

// From the contract's latest quote; "---" for missing values. With a
// precision (>= 0), the change is rounded to it and the change percent to
// two decimals followed by "%", as the board shows them.
StockInfo stockInfoFrom(const Quote& q, int precision = -1);
// Name and the day's prices.
ChartTitleInfo titleInfoFrom(const Quote& q);
// Time (last 8 characters of the stamp), last price, current hand ("0").
TickRow tickRowFrom(const Quote& q);
// Five levels a side, prices coloured against the previous close
// (red above, green below, white equal; COLORREF).
SellBuyParam sellBuyFrom(const DepthRecord& depth, const std::string& prevClose);

// Week and month buttons (6, 7) and minute buttons (8-12) for a selection.
struct PeriodButtons {
  bool weekMonth = false;
  bool minutes = false;
  bool operator==(const PeriodButtons&) const = default;
};
PeriodButtons periodButtonsFor(const std::string& boardName, const std::string& marketCode);

// Session open and close of the time-share chart for a contract.
struct SessionTimes {
  std::string open;
  std::string close;
  bool operator==(const SessionTimes&) const = default;
};
SessionTimes sessionTimesFor(const ContractStore& store, const std::string& code);

// Day bars folded into weeks (Monday to Sunday) or months; keys are the
// first day's date. Period 5040 week, 43200 month.
BarList foldDayBars(const BarList& dayBars, int period);

}  // namespace velmora::market
