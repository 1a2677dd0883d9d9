#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/records/records.h"

namespace velmora::desk {

// One order as the all-orders, cancellable, execution and history lists
// hold it. Texts by index (see the constants); flag 1 for the copy engine's.
struct OrderRow {
  enum Text : std::size_t {
    kTime = 0,  // "yyyymmdd HH:MM:SS"
    kName = 1,  // may hold "(主力)"
    kCode = 2,
    kType = 3,  // "0" market, "1" limit, "2" stop
    kSide = 4,  // "0" buy, "1" sell
    kPrice = 5,
    kQuantity = 6,
    kFilled = 7,
    kStatus = 8,  // "已接收" ... or "---" before the first reply
    kFee = 9,
    kAverage = 10,
    kOrderId = 11,
    kFilledValue = 12,
    kClientRef = 13,
  };
  std::array<std::string, 14> t;
  std::uint8_t flag = 0;

  const std::string& operator[](Text i) const { return t[i]; }
  std::string& operator[](Text i) { return t[i]; }
  // The de-duplication key of the paged queries: time text, then order id.
  std::string key() const { return t[kTime] + t[kOrderId]; }
  bool operator==(const OrderRow&) const = default;
};

// One position of the customer.
struct PositionRow {
  std::string name;
  std::string code;
  std::string direction;  // "0" long, "1" short
  std::string quantity;
  std::string averageCost;
  std::string profit = "---";
  std::string multiplier = "1";  // never below 1
  std::string currency;
  bool closing = false;        // a close order is working
  std::string closeReference;  // that order's client reference
  bool operator==(const PositionRow&) const = default;
};

PositionRow positionFromResult(const gateway::PositionResult& r);

// "已提交" for "P"/"S", "已成交" "F", "已取消" "C", "已作废" "I"; empty for others.
std::string statusFromLetter(std::string_view stateText);
// "Filled" -> "已成交" ...; any other server state unchanged.
std::string statusFromServerState(std::string_view serverState);
bool isFinalStatus(std::string_view status);
// Server states after which an order is no longer cancellable.
bool endsWorking(std::string_view serverState);
bool isSubmittedState(std::string_view serverState);

// An order-list item as a row (texts 12 and 13 stay empty).
OrderRow rowFromItem(const gateway::SubmittedOrdersResult& item);

// Newest first: the time texts without blanks and ":" read as integers.
std::int64_t timeNumber(std::string_view time);
// Inserted after every row that is at least as new (stable).
void insertNewestFirst(std::vector<OrderRow>& rows, OrderRow row);
// A row placed just now: in front of the rows of the same second too.
void insertAsNewest(std::vector<OrderRow>& rows, OrderRow row);
void sortNewestFirst(std::vector<OrderRow>& rows);

// "%f" of value / count when count reads as a non-zero number; else empty.
std::string averagePrice(std::string_view value, std::string_view count);

std::string typeName(std::string_view typeCode);  // "市价", "限价", "条件止损价" or empty
std::string sideName(std::string_view sideCode);  // "买", "卖" or "---"
std::string currencyName(std::string_view code);  // "美元", "人民币", "瑞郞" or empty

// What the order list shows beside an order's own fields: why the server
// refused it and which order it replaces or was replaced by (an amend).
struct OrderNote {
  std::string reason;
  std::string link;
  bool empty() const { return reason.empty() && link.empty(); }
};
// ",reason,link" for the two extra columns; empty for an empty note, so
// lines of servers that send no reason stay as they were.
std::string orderNoteFields(const OrderNote& note);

// Panel texts, fields joined by ",".
// One line of the order list with prices at `precision`.
std::string orderListLine(const OrderRow& row, int precision);
// The price a list row shows: a market order's fill price, or "市价" before it fills.
std::string orderPriceText(const OrderRow& row, int precision);
// The whole order list: lines joined by "\n", no trailing newline.
std::string orderListText(const std::vector<OrderRow>& rows, int precision);
std::string positionRowText(const PositionRow& p, int precision);
std::string executionRowText(const OrderRow& row, int precision);

// Profit of a position at the last price, "%f"; "---" without a last price
// or for an unknown direction.
std::string positionProfit(const PositionRow& p, std::string_view last, int precision);

}  // namespace velmora::desk
