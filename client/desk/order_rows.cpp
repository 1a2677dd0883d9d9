/*
 * Builds position and order rows from gateway results and renders rows as the comma-joined texts
 * the panels show. Rows keep the raw codes for type, side, direction and currency, and the text
 * functions map these to display names and format prices at a given precision. Order lists are
 * kept newest first by a number made from the digits of the time text. The insert helpers keep
 * that order by binary search, so they need the vector already sorted that way.
 */
#include "client/desk/order_rows.h"

#include <algorithm>

#include "client/desk/decimal_text.h"
#include "client/records/order_states.h"
#include "client/records/text_ops.h"

namespace velmora::desk {

namespace wire = gateway::wire;

PositionRow positionFromResult(const gateway::PositionResult& r) {
  PositionRow p;
  p.name = r.name;
  p.code = r.code;
  p.direction = r.direction;
  p.quantity = r.quantity;
  p.averageCost = r.averageCost;
  // A multiplier that reads below 1, such as "0" or "0.5", becomes "1"; positionProfit multiplies
  // by it.
  p.multiplier = wire::readNumber(r.multiplier) < 1 ? "1" : r.multiplier;
  p.currency = r.currency;
  return p;
}

// Only the first letter counts: "PreSubmitted" and "Submitted" both give the submitted label, and
// "Cancelled" gives the cancelled one.
std::string statusFromLetter(std::string_view stateText) {
  if (stateText.empty()) return {};
  switch (stateText[0]) {
    case 'C':
      return std::string(gateway::kStateCancelledLabel);
    case 'F':
      return std::string(gateway::kStateFilledLabel);
    case 'I':
      return std::string(gateway::kStateInactiveLabel);
    case 'P':
    case 'S':
      return std::string(gateway::kStateSubmittedLabel);
    default:
      return {};
  }
}

std::string statusFromServerState(std::string_view serverState) {
  return gateway::orderStateDisplayName(serverState);
}

bool isFinalStatus(std::string_view status) {
  return gateway::isFinalStateLabel(status);
}

// PendingCancel counts too: once a cancel is in flight, the order is no longer offered for
// cancelling.
bool endsWorking(std::string_view s) {
  return s == "Filled" || s == "Inactive" || s == "PendingCancel" || s == "Cancelled";
}

bool isSubmittedState(std::string_view s) {
  return s == "Submitted" || s == "PendingSubmit" || s == "PreSubmitted";
}

std::string averagePrice(std::string_view value, std::string_view count) {
  double n = wire::readNumber(count);
  // A count that reads as zero gives empty text instead of a division.
  if (n == 0) return {};
  return wire::formatFixed(wire::readNumber(value) / n);
}

// The fee shows "---" unless it is positive. The average is the filled value s[9] divided by the
// filled quantity s[12], and "---" until at least one unit has filled, which also avoids dividing
// by zero: s[9] "300" and s[12] "2" give 150 in fixed format.
OrderRow rowFromItem(const gateway::SubmittedOrdersResult& item) {
  const auto& s = item.s;
  OrderRow row;
  row[OrderRow::kTime] = s[7] + " " + s[8];
  row[OrderRow::kName] = s[1];
  row[OrderRow::kCode] = s[0];
  row[OrderRow::kType] = s[11];
  row[OrderRow::kSide] = s[4];
  row[OrderRow::kPrice] = s[5];
  row[OrderRow::kQuantity] = s[6];
  row[OrderRow::kFilled] = s[12];
  row[OrderRow::kStatus] = statusFromLetter(s[13]);
  row[OrderRow::kFee] = wire::readNumber(s[10]) > 0 ? s[10] : "---";
  row[OrderRow::kAverage] =
      wire::readInteger(s[12]) >= 1 ? wire::formatFixed(wire::readNumber(s[9]) / wire::readNumber(s[12])) : "---";
  row[OrderRow::kOrderId] = s[3];
  return row;
}

// "yyyymmdd HH:MM:SS" becomes the 14 digits yyyymmddHHMMSS, so a later time always gives a larger
// number, and the number fits in int64.
std::int64_t timeNumber(std::string_view time) {
  std::string digits;
  for (char c : time) {
    if (c != ' ' && c != ':') digits += c;
  }
  return wire::readInteger(digits);
}

void insertNewestFirst(std::vector<OrderRow>& rows, OrderRow row) {
  // The table is already newest first: binary search, behind every row at least as new.
  std::int64_t n = timeNumber(row[OrderRow::kTime]);
  // Finds the first row that is strictly older. With times 5, 5, 3, a new 5 goes in at index 2,
  // behind both existing 5s.
  auto at = std::upper_bound(rows.begin(), rows.end(), n, [](std::int64_t value, const OrderRow& r) {
    return value > timeNumber(r[OrderRow::kTime]);
  });
  rows.insert(at, std::move(row));
}

void insertAsNewest(std::vector<OrderRow>& rows, OrderRow row) {
  // In front of every row of its own second: it was placed after them.
  std::int64_t n = timeNumber(row[OrderRow::kTime]);
  // Finds the first row that is not newer. With times 5, 5, 3, a new 5 goes in at index 0.
  auto at = std::lower_bound(rows.begin(), rows.end(), n, [](const OrderRow& r, std::int64_t value) {
    return timeNumber(r[OrderRow::kTime]) > value;
  });
  rows.insert(at, std::move(row));
}

void sortNewestFirst(std::vector<OrderRow>& rows) {
  // The sort is stable, so rows of the same second keep their current order.
  std::stable_sort(rows.begin(), rows.end(), [](const OrderRow& a, const OrderRow& b) {
    return timeNumber(a[OrderRow::kTime]) > timeNumber(b[OrderRow::kTime]);
  });
}

std::string typeName(std::string_view code) {
  if (code == "0") return "市价";
  if (code == "1") return "限价";
  if (code == "2") return "条件止损价";
  return {};
}

std::string sideName(std::string_view code) {
  if (code == "0") return "买";
  if (code == "1") return "卖";
  return "---";
}

std::string currencyName(std::string_view code) {
  if (code == "USD") return "美元";
  if (code == "CNH") return "人民币";
  if (code == "CHF") return "瑞郞";
  return {};
}

std::string orderNoteFields(const OrderNote& note) {
  if (note.empty()) return {};
  // A server's text must not add fields or rows to the list.
  auto clean = [](std::string text) {
    std::string out;
    for (char c : text) {
      if (c == ',') {
        out += "，";
      } else if (c == '\n' || c == '\r' || c == ';') {
        out += ' ';
      } else {
        out += c;
      }
    }
    return out;
  };
  // Starts with a comma, so the result can be appended straight to an order line.
  return "," + clean(note.reason) + "," + clean(note.link);
}

std::string orderPriceText(const OrderRow& r, int precision) {
  // A market order names no price of its own: its fill price once it has
  // one, "市价" until then.
  if (r[OrderRow::kType] == "0" && wire::readNumber(r[OrderRow::kPrice]) == 0) {
    const std::string& average = r[OrderRow::kAverage];
    bool filled = wire::readNumber(r[OrderRow::kFilled]) > 0 && wire::readNumber(average) > 0;
    return filled ? formatDecimal(average, precision) : "市价";
  }
  return formatDecimal(r[OrderRow::kPrice], precision);
}

// The time comes first, then the eleven fields in a fixed order; the fee always uses 2 decimals.
std::string orderListLine(const OrderRow& r, int precision) {
  std::string line = r[OrderRow::kTime];
  for (const std::string& field :
       {withoutMainMark(r[OrderRow::kName]), r[OrderRow::kCode], typeName(r[OrderRow::kType]),
        sideName(r[OrderRow::kSide]), orderPriceText(r, precision), r[OrderRow::kQuantity], r[OrderRow::kFilled],
        r[OrderRow::kStatus], formatDecimal(r[OrderRow::kFee], 2), formatDecimal(r[OrderRow::kAverage], precision),
        r[OrderRow::kOrderId]}) {
    line += ",";
    line += field;
  }
  return line;
}

std::string orderListText(const std::vector<OrderRow>& rows, int precision) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += "\n";
    text += orderListLine(rows[i], precision);
  }
  return text;
}

std::string positionRowText(const PositionRow& p, int precision) {
  // The average cost shows one digit more than the price precision.
  return withoutMainMark(p.name) + (p.closing ? "(平仓中)" : "") + "," + p.code + "," + sideName(p.direction) + "," +
         p.quantity + "," + formatDecimal(p.averageCost, precision + 1) + "," + formatDecimal(p.profit, precision) +
         "," + currencyName(p.currency);
}

std::string executionRowText(const OrderRow& r, int precision) {
  return r[OrderRow::kTime] + "," + withoutMainMark(r[OrderRow::kName]) + "," + r[OrderRow::kCode] + "," +
         sideName(r[OrderRow::kSide]) + "," + formatDecimal(r[OrderRow::kAverage], precision) + "," +
         r[OrderRow::kFilled] + "," + r[OrderRow::kOrderId];
}

std::string positionProfit(const PositionRow& p, std::string_view last, int precision) {
  if (wire::trim(last).empty()) return "---";
  if (p.direction != "0" && p.direction != "1") return "---";
  // Both prices are rounded as they are shown before subtracting. A long of 2 at cost 10 with last
  // 12 and multiplier 5 gives (12 − 10) × 2 × 5 = 20; for a short, the difference is reversed.
  double l = wire::readNumber(formatDecimal(last, precision));
  double c = wire::readNumber(formatDecimal(p.averageCost, precision + 1));
  double size = wire::readNumber(p.quantity) * wire::readNumber(p.multiplier);
  return wire::formatFixed((p.direction == "0" ? l - c : c - l) * size);
}

}  // namespace velmora::desk
