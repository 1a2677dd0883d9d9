#pragma once

#include <array>
#include <string>
#include <vector>

// Records the reply decoders hand to the main window. Texts are UTF-8 as
// received; numbers stay texts. Each is built on a reader thread and valid
// only during the handler's call: handlers copy what they keep.
namespace velmora::gateway {

// Order-state report of the customer's own orders (orderReplyMessage).
struct OrderInfo {
  std::string cid;   // client reference of the order
  std::string fnum;  // filled quantity
  std::string oid;   // server order id
  std::string st;    // server order state ("Filled" ...)
  std::string mg;    // fee
  std::string ps;    // total filled value (average price = ps / fnum)
  std::string ot;    // order time
  std::string rs{};  // why the server refused the order; optional, empty when not sent

  bool operator==(const OrderInfo&) const = default;
};

// A customer order seen by the operator (11115).
struct UserOrderRow {
  std::string clientName;
  std::string cid;
  std::string fnum;
  std::string mg;
  std::string oid;
  std::string ps;
  std::string st;
  std::string ty;  // order type: "MKT", "LMT", "STP"
  std::string an;  // side: "BUY", "SELL"
  std::string ot;
  std::string cn;  // contract code
  std::string qy;  // order quantity
  std::string op;  // order price

  bool operator==(const UserOrderRow&) const = default;
};

// One position (11103 from the trade server, positionReplyMessage from the
// query server). A position reply's end mark travels without a record.
struct PositionResult {
  std::string code;
  std::string name;
  std::string third;
  std::string direction;
  std::string quantity;
  std::string averageCost;
  std::string multiplier;  // "1" whenever the received value reads below 1
  std::string currency;

  bool operator==(const PositionResult&) const = default;
};

// Account figures (11104 from the trade server, summaryReplyMessage).
struct SummaryResult {
  std::string netLiquidation;
  std::string initialMargin;
  std::string maintenanceMargin;
  std::string availableFunds;
  std::string excessLiquidity;
  std::string dayTradesCount;  // US-stock same-day trades

  bool operator==(const SummaryResult&) const = default;
};

// One item of an order-list reply: s0 code, s1 name, s2 third part, s3
// server order id, s4 side code, s5 order price, s6 order quantity, s7
// date, s8 time, s9 total filled value, s10 fee, s11 price type code, s12
// filled quantity, s13 state letter. All empty for an unreadable item.
struct SubmittedOrdersResult {
  std::array<std::string, 14> s;

  bool operator==(const SubmittedOrdersResult&) const = default;
};

// One page of an order-list reply (orderListReplyMessage, lparam = count).
// A reply of only "#" travels without a page.
struct SubmittedOrdersPage {
  std::vector<SubmittedOrdersResult> items;

  bool operator==(const SubmittedOrdersPage&) const = default;
};

// One execution (execReplyMessage).
struct ExecOrdersResult {
  std::string head;  // first 8 characters of the first field
  std::string tail;  // last 8 characters of the first field
  std::string field1;
  std::string field2;
  std::string field3;

  bool operator==(const ExecOrdersResult&) const = default;
};

// The server's verdict on a password change (11110): "1", "-1", "-2" ...
struct PasswordChangeReply {
  std::string result;

  bool operator==(const PasswordChangeReply&) const = default;
};

// The customer list as "[name#id]..." (11116).
struct CustomerListText {
  std::string text;

  bool operator==(const CustomerListText&) const = default;
};

}  // namespace velmora::gateway
