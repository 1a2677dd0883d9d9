#pragma once

#include <string_view>

#include "client/desk/order_rows.h"
#include "client/desk/order_tables.h"

namespace velmora::desk {

// Status of a row whose order was written to the trade connection when it
// dropped, before any report came: the server may or may not have it. The
// next fetch of the day's orders settles it.
inline constexpr std::string_view kStatusNoReport = "已发出但未收到委托回报";
// Status of such a row once the day's orders showed the server never got it.
inline constexpr std::string_view kStatusNotReceived = "未送达";

// The fetch of the day's orders after a (re-)login: every page of the
// working orders (kind 2), then every page of the day's filled (1) and
// cancelled or refused (3) orders by date. A kind ends at the first page
// that brings no order not seen before, so a server that ignores the page
// number cannot keep the fetch going.
OrderPaging nextDayFetchPage(OrderPaging current, bool hadNewRows);

// A server row that may be the order of a no-report row: same contract,
// side, type and quantity, the same price unless at market, and entered at
// most about a minute before the row was written.
bool mayBeOrderOf(const OrderRow& noReportRow, const OrderRow& server);

// The server's view of an order over a listed row: order id, filled
// quantity, status, fee and average price, except that a row never goes
// back from a final status nor to fewer filled (a report may have been
// applied after the page was made). Empty server texts change nothing.
void mergeServerRow(OrderRow& row, const OrderRow& server);

}  // namespace velmora::desk
