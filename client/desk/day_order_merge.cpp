/*
 * Holds the rules for reconciling the day's order pages fetched from the server with the rows the
 * desk already holds.
 */
#include "client/desk/day_order_merge.h"

#include "client/records/text_ops.h"

namespace velmora::desk {

namespace wire = gateway::wire;

OrderPaging nextDayFetchPage(OrderPaging p, bool hadNewRows) {
  // For example, {2,1} becomes {2,2} while pages keep bringing new rows. A page without new rows
  // moves kind 2 to {1,1} and kind 1 to {3,1}. Any other kind comes back unchanged with its last
  // flag set.
  if (hadNewRows) return OrderPaging{p.kind, p.page + 1, false};
  switch (p.kind) {
    case 2:
      return OrderPaging{1, 1, false};
    case 1:
      return OrderPaging{3, 1, false};
    default:
      return OrderPaging{p.kind, p.page, true};
  }
}

bool mayBeOrderOf(const OrderRow& row, const OrderRow& server) {
  using R = OrderRow;
  // Code, side and type must match exactly as texts.
  if (row[R::kCode] != server[R::kCode] || row[R::kSide] != server[R::kSide] || row[R::kType] != server[R::kType]) {
    return false;
  }
  // Quantities are compared as integers, not as texts.
  if (wire::readInteger(row[R::kQuantity]) != wire::readInteger(server[R::kQuantity])) return false;
  // A row of type "0" skips the price check.
  if (row[R::kType] != "0" && wire::readNumber(row[R::kPrice]) != wire::readNumber(server[R::kPrice])) return false;
  // yyyymmddHHMMSS read as a number: 100 is a minute within the hour.
  return timeNumber(server[R::kTime]) >= timeNumber(row[R::kTime]) - 100;
}

void mergeServerRow(OrderRow& row, const OrderRow& server) {
  using R = OrderRow;
  if (!server[R::kOrderId].empty()) row[R::kOrderId] = server[R::kOrderId];
  // This is taken before the status is overwritten, so the final-status rule sees the row's
  // earlier state.
  bool wasFinal = isFinalStatus(row[R::kStatus]);
  const std::string& status = server[R::kStatus];
  // A non-empty server status replaces the row's status unless the row is already final and the
  // server's status is not.
  if (!status.empty() && (!wasFinal || isFinalStatus(status))) {
    row[R::kStatus] = status;
  } else if (status.empty() && (row[R::kStatus] == "---" || row[R::kStatus] == kStatusNoReport)) {
    row[R::kStatus] = "已接收";  // listed, so received; the list has no letter for that state
  }
  std::int64_t filled = wire::readInteger(server[R::kFilled]);
  // The filled count is replaced only when it does not go down, or when the row still shows "---".
  // The average is updated only together with it.
  if (!server[R::kFilled].empty() && (filled >= wire::readInteger(row[R::kFilled]) || row[R::kFilled] == "---")) {
    row[R::kFilled] = server[R::kFilled];
    if (server[R::kAverage] != "---") row[R::kAverage] = server[R::kAverage];
  }
  // The fee is taken only when the server gives a real value.
  if (server[R::kFee] != "---" && !server[R::kFee].empty()) row[R::kFee] = server[R::kFee];
}

}  // namespace velmora::desk
