// The order, position and fund tables: paging, order states, trimming,
// pushes and the funds block.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "client/desk/order_tables.h"
#include "tests/support/desk_fixture.h"

using namespace velmora;
using namespace velmora::desk;
using velmora::testing::DeskFixture;

namespace {

// Builds one server order record whose fields sit by position in s: index 0 is the code, 3 the
// order id, 8 the time and 13 the state letter. The tests below also set 5 (price), 6 (quantity),
// 7 (date), 9, 11 and 12 to shape a given order. With the default state "S" a row counts as
// cancellable, as the walk test shows.
gateway::SubmittedOrdersResult item(const std::string& id, const std::string& time, const std::string& state = "S",
                                    const std::string& code = "CLN6") {
  gateway::SubmittedOrdersResult r;
  r.s = {code, "原油2607(主力)", "NYMEX", id, "0", "44.95", "1", "20261217", time, "0", "0", "1", "0", state};
  return r;
}

gateway::SubmittedOrdersPage page(std::vector<gateway::SubmittedOrdersResult> items) {
  return gateway::SubmittedOrdersPage{std::move(items)};
}

// An empty page goes out as a bare message. A page with rows carries the page, 0 and its item
// count. The paging tests use the empty form to end a kind or a fetch.
void sendPage(DeskFixture& f, platform::Msg msg, const gateway::SubmittedOrdersPage& p) {
  if (p.items.empty()) {
    f.hub.send(msg);
  } else {
    f.hub.send(msg, p, 0, static_cast<std::intptr_t>(p.items.size()));
  }
}

}  // namespace

// Each case gives the position before a page (kind, page, finished), whether that page had rows,
// and the position nextOrderPage must return. Together they fix the walk: kind 2 pages on until a
// page comes back empty, then kind 1 starts. Kind 1 moves to kind 3 after an empty page or after
// its second page. Kind 3 finishes on an empty page or after its second, keeping page 2. For
// example, {2,5} with no rows gives {1,1}.
TEST(OrderPagingTable, KindsAndPages) {
  struct Case {
    OrderPaging from;
    bool rows;
    OrderPaging to;
  } cases[] = {
      {{2, 1, false}, true, {2, 2, false}}, {{2, 5, false}, false, {1, 1, false}}, {{1, 1, false}, true, {1, 2, false}},
      {{1, 2, false}, true, {3, 1, false}}, {{1, 1, false}, false, {3, 1, false}}, {{3, 1, false}, true, {3, 2, false}},
      {{3, 2, false}, true, {3, 2, true}},  {{3, 1, false}, false, {3, 1, true}},
  };
  for (const auto& c : cases) {
    OrderPaging next = nextOrderPage(c.from, c.rows);
    // The stream suffix names the failing case by its starting kind, page and rows flag.
    EXPECT_EQ(next.kind, c.to.kind) << c.from.kind << "/" << c.from.page << " rows " << c.rows;
    EXPECT_EQ(next.page, c.to.page) << c.from.kind << "/" << c.from.page << " rows " << c.rows;
    EXPECT_EQ(next.finished, c.to.finished) << c.from.kind << "/" << c.from.page << " rows " << c.rows;
  }
}

// Five replies walk the kinds as the table above says. Kind 2 gets a page of rows, then an empty
// one; kind 1 gets two pages of rows; kind 3 gets an empty first page, which ends the query. Order
// 3 arrives on both kind-1 pages but is kept once. Rows sort newest first by time, so order 4 at
// 11:00 leads and order 3 at 09:00 is last. Only orders 1 and 2, in state "S", stay cancellable.
TEST(OrderTables, AllOrdersQueryWalksTheKindsAndEndsIdle) {
  DeskFixture f;
  f.hub.send(platform::Msg::AllOrdersQuery);
  // The desk is marked busy as soon as the query is sent, before any reply.
  EXPECT_EQ(f.busy.state(), DeskState::QueryAllOrders);
  sendPage(f, platform::Msg::AllOrdersReply, page({item("1", "10:00:00"), item("2", "10:00:05")}));
  sendPage(f, platform::Msg::AllOrdersReply, page({}));
  sendPage(f, platform::Msg::AllOrdersReply, page({item("3", "09:00:00", "F")}));
  sendPage(f, platform::Msg::AllOrdersReply, page({item("3", "09:00:00", "F"), item("4", "11:00:00", "C")}));
  sendPage(f, platform::Msg::AllOrdersReply, page({}));
  EXPECT_EQ(f.querySent(),
            (std::vector<std::string>{"querystateorders@2#1#", "querystateorders@2#2#", "querystateorders@1#1#",
                                      "querystateorders@1#2#", "querystateorders@3#1#"}));
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  const auto& orders = f.desk.tables().orders();
  ASSERT_EQ(orders.size(), 4u);  // order 3 came twice
  EXPECT_EQ(orders[0][OrderRow::kOrderId], "4");
  EXPECT_EQ(orders[3][OrderRow::kOrderId], "3");
  EXPECT_EQ(f.desk.tables().cancellable().size(), 2u);
  // The store also keeps the state of each listed order by its order id.
  EXPECT_TRUE(f.store.findOrderStateById("4").has_value());
}

// While the query connection is lost, each of the three queries only shows the disconnected
// message and sends nothing. Once logged in, the first position query goes out. The second comes
// while the desk is still busy with it, so it only shows the in-progress message and exactly one
// query string is sent.
TEST(OrderTables, RefusedQueriesChangeNothing) {
  DeskFixture f;
  f.states.query = gateway::kLost;
  f.hub.send(platform::Msg::AllOrdersQuery);
  f.hub.send(platform::Msg::PositionQuery);
  f.hub.send(platform::Msg::ExecutionQuery);
  f.states.query = gateway::kLoggedIn;
  f.hub.send(platform::Msg::PositionQuery);
  f.hub.send(platform::Msg::PositionQuery);
  const char* down = "查询服务器已断开！不能进行查询操作！";
  EXPECT_EQ(f.box.shown, (std::vector<std::string>{down, down, down, "正在查询“持仓”！"}));
  EXPECT_EQ(f.querySent(), std::vector<std::string>{"queryposition@"});
}

// A placed order's row is first matched by its client reference 777, which gives it order id 55
// and makes it cancellable.
TEST(OrderTables, OrderInfoFindsTheRowByClientReferenceThenByOrderId) {
  DeskFixture f;
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "777", 0});
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"777", "0", "55", "Submitted", "1.5", "", ""});
  ASSERT_EQ(f.desk.tables().cancellable().size(), 1u);
  EXPECT_EQ(f.desk.tables().cancellable()[0][OrderRow::kOrderId], "55");
  // Unknown cid, known oid: that row changes. Filled 0 with a ps keeps the average.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"999", "0", "55", "Submitted", "", "10", ""});
  // The row is read once here and checked again after each later reply.
  const OrderRow& row = f.desk.tables().orders()[0];
  EXPECT_EQ(row[OrderRow::kClientRef], "999");
  EXPECT_EQ(row[OrderRow::kAverage], "---");
  // Filled quantity 2 with ps 89.8 gives the average 89.8 / 2 = 44.9, printed with six decimals.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"", "2", "55", "Filled", "", "89.8", ""});
  EXPECT_EQ(row[OrderRow::kStatus], "已成交");
  EXPECT_EQ(row[OrderRow::kAverage], "44.900000");
  // An unknown state word leaves the status as it was, and a filled order is no longer
  // cancellable.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"", "", "55", "Exploded", "", "", ""});
  EXPECT_EQ(row[OrderRow::kStatus], "已成交");
  EXPECT_TRUE(f.desk.tables().cancellable().empty());
  // Nothing matches, or the reply is empty: no change, no crash.
  auto before = f.desk.tables().orders();
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"x", "", "y", "Weird", "", "", ""});
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{});
  EXPECT_EQ(f.desk.tables().orders(), before);
  // The store keeps the order's state under the reference 999 that the matching reply gave it.
  EXPECT_TRUE(f.store.findOrderStateByRef("999").has_value());
}

// The table is filled directly with 101 rows of one status, then one order is placed through the
// hub. When every row is filled, adding the new row trims the list to 100, and the new unanswered
// row ("---") stays at the front. When every row is only submitted, nothing is dropped, so 101 + 1
// makes 102.
TEST(OrderTables, OnlyFinishedOrdersAreTrimmedAboveAHundred) {
  DeskFixture f;
  auto fill = [&](const std::string& state) {
    f.desk.tables().orders().clear();
    for (int i = 0; i < 101; ++i) {
      OrderRow r;
      r[OrderRow::kTime] = "20261216 10:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i % 60);
      r[OrderRow::kOrderId] = std::to_string(i);
      r[OrderRow::kStatus] = state;
      insertNewestFirst(f.desk.tables().orders(), r);
    }
  };
  fill("已成交");
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "1", 0});
  EXPECT_EQ(f.desk.tables().orders().size(), 100u);
  EXPECT_EQ(f.desk.tables().orders()[0][OrderRow::kStatus], "---");
  fill("已提交");
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "2", 0});
  EXPECT_EQ(f.desk.tables().orders().size(), 102u);
}

// Only positions with a non-zero quantity are listed: GCQ6 at quantity 0 is left out, and the bare
// reply ends the query.
TEST(OrderTables, PositionsFromRepliesAndPushes) {
  DeskFixture f;
  f.hub.send(platform::Msg::PositionQuery);
  f.hub.send(platform::Msg::PositionReply,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44.9", "1000", "USD"});
  f.hub.send(platform::Msg::PositionReply,
             gateway::PositionResult{"GCQ6", "黄金2608(主力)", "", "0", "0", "1300", "1", "USD"});
  f.hub.send(platform::Msg::PositionReply);
  ASSERT_EQ(f.desk.tables().positions().size(), 1u);  // a flat new position is not added
  // (44.95 - 44.900) x 2 x 1000
  EXPECT_EQ(f.desk.tables().positions()[0].profit, "100.000000");
  // The panel row shows side "0" as 买, the average with three decimals and the profit with two.
  EXPECT_EQ(f.panel.of(1324).back(), "4 0 原油2607,CLN6,买,2,44.900,100.00,美元");
  // A push that brings the quantity to zero removes the row, and the panel is sent a line of only
  // "2 0".
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "0", "44.9", "1000", "USD"});
  EXPECT_TRUE(f.desk.tables().positions().empty());
  EXPECT_EQ(f.panel.of(1324).back(), "2 0");
  // Junk pushes change nothing.
  f.hub.send(platform::Msg::TradePosition, gateway::PositionResult{});
  EXPECT_TRUE(f.desk.tables().positions().empty());
}

// Opening the funds view and then giving the 查询 command sends one summary query and sets the
// summary reply slot to 11100.
TEST(OrderTables, FundsBlockAndStatusLine) {
  DeskFixture f;
  f.hub.send(platform::Msg::FundsOrHistoryView, 0);
  f.hub.send(platform::Msg::FundsOrHistoryQuery, PanelCommandRecord{{"查询"}});
  EXPECT_EQ(f.querySent(), std::vector<std::string>{"querysummary@"});
  EXPECT_EQ(f.replySlots.summaryReplyMessage.load(), 11100);
  // Fields by position are net liquidation, initial margin, maintenance margin, available funds,
  // remaining liquidity and the T+0 count, matching the block's lines below. The lowest double
  // shows as "--". Figures round to two places: 12.345 to 12.35, 99999.995 to 100000.00. A count
  // of -1 shows as 不限次数.
  f.hub.send(platform::Msg::FundsReply,
             gateway::SummaryResult{"-1.7976931348623157e308", "12.345", "0", "99999.995", "-100", "-1"});
  // The funds panel gets two lines: a "1", then the block prefixed with "0 ".
  auto funds = f.panel.of(1624);
  ASSERT_EQ(funds.size(), 2u);
  EXPECT_EQ(funds[0], "1");
  EXPECT_EQ(funds[1],
            "0 币种:                            美元\n\n"
            "净清算价值:                        --\n"
            "当前初始保证金:                 12.35\n"
            "当前维持保证金:                  0.00\n"
            "当前可用资金:               100000.00\n"
            "当前剩余流动性资金:           -100.00\n"
            "美股T+0次数:                 不限次数\n");
  // The status line repeats the available funds and the T+0 count, and the reply frees the desk.
  ASSERT_FALSE(f.panel.statuses.empty());
  EXPECT_EQ(f.panel.statuses.back().text2, "可用金额:100000.00 美元");
  EXPECT_EQ(f.panel.statuses.back().text3, "美股T+0次数:不限次数");
  EXPECT_EQ(f.panel.statuses.back().colour1, 16769482);
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  // A push changes the line only when a figure changed.
  auto shown = f.panel.statuses.size();
  f.hub.send(platform::Msg::TradeSummary, gateway::SummaryResult{"", "", "", "", "", ""});
  EXPECT_EQ(f.panel.statuses.size(), shown);
  f.hub.send(platform::Msg::TradeSummary, gateway::SummaryResult{"", "", "", "5.5", "", "3"});
  EXPECT_EQ(f.panel.statuses.back().text3, "美股T+0次数:3");
}

// Asking for executions sends kind 1 for a single day, page 1. The panel first gets "3 0"; then,
// for each new row n, a "0 n" line followed by the row as "4 n". The second page only repeats
// order 8 and adds nothing. The empty third page ends the query, so three replies answer three
// queries.
TEST(OrderTables, ExecutionsArriveAsRowsWithARunningIndex) {
  DeskFixture f;
  f.hub.send(platform::Msg::ExecutionQuery);
  EXPECT_EQ(f.querySent(), std::vector<std::string>{"querydateorders@1#2026-12-17#2026-12-17#1#"});
  // With s[9] at 89.9 and s[12] at 2, order 8's row shows 44.95, which is 89.9 / 2, and filled 2.
  // Order 9 has nothing filled and shows "---" and 0.
  auto filled = item("8", "10:00:00", "F");
  filled.s[9] = "89.9";
  filled.s[12] = "2";
  sendPage(f, platform::Msg::ExecutionsReply, page({filled, item("9", "10:01:00", "F")}));
  sendPage(f, platform::Msg::ExecutionsReply, page({filled}));
  sendPage(f, platform::Msg::ExecutionsReply, page({}));
  EXPECT_EQ(f.panel.of(1524),
            (std::vector<std::string>{"3 0", "0 0", "4 0 20261217 10:00:00,原油2607,CLN6,买,44.95,2,8", "0 1",
                                      "4 1 20261217 10:01:00,原油2607,CLN6,买,---,0,9"}));
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  EXPECT_EQ(f.querySent().size(), 3u);
}

// Orders 55 and 56, placed and acknowledged here, are still in the table right after the fetch is
// prepared, because rows are only merged as pages arrive.
TEST(OrderTables, DayFetchReadsEveryPageAndKeepsEveryRow) {
  DeskFixture f;
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "1", 0});
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"1", "0", "55", "Submitted", "", "", ""});
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "1", "B", "L", "2", 0});
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"2", "0", "56", "Submitted", "", "", ""});
  // The fetch is prepared only after the desk has been taken into the initialising state.
  ASSERT_TRUE(f.busy.take(DeskState::Initialising, false));
  f.desk.prepareOrderTablesFromAnyThread();
  EXPECT_EQ(f.desk.tables().orders().size(), 2u);  // nothing is emptied before the pages come

  // Kind 2 by state to its end, then kinds 1 and 3 by date, every page.
  sendPage(f, platform::Msg::AllOrdersReply, page({item("55", "10:00:00")}));
  sendPage(f, platform::Msg::AllOrdersReply, page({}));
  std::vector<gateway::SubmittedOrdersResult> filled;
  // Orders 60 to 69, all filled, make up the first kind-1 page. That kind keeps reading while its
  // pages bring new orders.
  for (int i = 0; i < 10; ++i) filled.push_back(item(std::to_string(60 + i), "09:00:0" + std::to_string(i), "F"));
  sendPage(f, platform::Msg::AllOrdersReply, page(filled));
  sendPage(f, platform::Msg::AllOrdersReply, page({item("56", "10:00:01", "F"), item("70", "08:00:00", "F")}));
  sendPage(f, platform::Msg::AllOrdersReply, page({item("70", "08:00:00", "F")}));  // nothing new: kind ends
  sendPage(f, platform::Msg::AllOrdersReply, page({}));
  // Kind 2 starts at page 2 in this list. Kind 1 reads a third page, past the two the plain walk
  // allows, and stops on the page that brought nothing new.
  EXPECT_EQ(f.querySent(),
            (std::vector<std::string>{"querystateorders@2#2#", "querydateorders@1#2026-12-17#2026-12-17#1#",
                                      "querydateorders@1#2026-12-17#2026-12-17#2#",
                                      "querydateorders@1#2026-12-17#2026-12-17#3#",
                                      "querydateorders@3#2026-12-17#2026-12-17#1#"}));
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  const auto& orders = f.desk.tables().orders();
  // Orders 55 and 56, ten fills and 70 make 13 rows; 70 is listed twice but kept once.
  EXPECT_EQ(orders.size(), 13u);
  auto byId = [&](const std::string& id) {
    return *std::find_if(orders.begin(), orders.end(), [&](const OrderRow& r) { return r[OrderRow::kOrderId] == id; });
  };
  // The fill the trade connection never reported reached the row, which keeps its reference.
  EXPECT_EQ(byId("56")[OrderRow::kStatus], "已成交");
  EXPECT_EQ(byId("56")[OrderRow::kClientRef], "2");
  EXPECT_EQ(byId("55")[OrderRow::kStatus], "已提交");
  ASSERT_EQ(f.desk.tables().cancellable().size(), 1u);
  EXPECT_EQ(f.desk.tables().cancellable()[0][OrderRow::kOrderId], "55");
  // A page made before a report was applied never takes the row back.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"1", "2", "55", "Filled", "", "89.8", ""});
  ASSERT_TRUE(f.busy.take(DeskState::Initialising, false));
  f.desk.prepareOrderTablesFromAnyThread();
  sendPage(f, platform::Msg::AllOrdersReply, page({item("55", "10:00:00")}));
  EXPECT_EQ(byId("55")[OrderRow::kStatus], "已成交");
}

// Two identical limit orders, a and b, are sent and never reported before the trade connection
// drops. The drop marks both rows as sent without a report and shows that on the order panel.
TEST(OrderTables, SentOrdersWithoutAReportAreSettledByTheNextDayFetch) {
  DeskFixture f;
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "a", 0});
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "b", 0});
  const auto& orders = f.desk.tables().orders();
  auto byRef = [&](const std::string& cid) {
    return *std::find_if(orders.begin(), orders.end(),
                         [&](const OrderRow& r) { return r[OrderRow::kClientRef] == cid; });
  };
  // The row time is an eight-digit date, a space, then the time, so substr(0, 8) gives the date
  // and substr(9) the time for the server record.
  std::string sentAt = byRef("a")[OrderRow::kTime];
  // The trade connection drops before either order is reported.
  f.desk.onConnectionNotice(gateway::kRoleTrade, gateway::kLost, false);
  EXPECT_EQ(byRef("a")[OrderRow::kStatus], "已发出但未收到委托回报");
  EXPECT_EQ(byRef("b")[OrderRow::kStatus], "已发出但未收到委托回报");
  auto shown = f.panel.of(1424);
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](const std::string& l) { return l.find("已发出但未收到委托回报") != std::string::npos; }));

  // The server has one of them (the two are alike): one row takes it; the other was never received.
  ASSERT_TRUE(f.busy.take(DeskState::Initialising, false));
  f.desk.prepareOrderTablesFromAnyThread();
  // The server record copies that date and time, quantity 2 and price 44.9, so it fits either row.
  gateway::SubmittedOrdersResult server = item("90", sentAt.substr(9), "S");
  server.s[6] = "2";
  server.s[5] = "44.9";
  server.s[7] = sentAt.substr(0, 8);
  sendPage(f, platform::Msg::AllOrdersReply, page({server}));
  // Three empty pages finish the remaining kinds and leave the desk idle.
  for (int i = 0; i < 3; ++i) sendPage(f, platform::Msg::AllOrdersReply, page({}));
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  ASSERT_EQ(orders.size(), 2u);
  // The test does not depend on which of the two alike rows takes order 90, so it picks that row
  // by order id.
  OrderRow taken = byRef("a")[OrderRow::kOrderId] == "90" ? byRef("a") : byRef("b");
  OrderRow other = byRef("a")[OrderRow::kOrderId] == "90" ? byRef("b") : byRef("a");
  EXPECT_EQ(taken[OrderRow::kOrderId], "90");
  EXPECT_EQ(taken[OrderRow::kStatus], "已提交");
  // The row left over becomes 未送达 with no order id, and only the matched row is cancellable.
  EXPECT_EQ(other[OrderRow::kStatus], "未送达");
  EXPECT_EQ(other[OrderRow::kOrderId], "---");
  EXPECT_EQ(f.desk.tables().cancellable().size(), 1u);
}

TEST(OrderTables, AnOrderWithoutAReportNeverTakesAnOrderSeenBeforeItOrReportedForAnother) {
  // The fetch after a trade drop lists a market buy of one lot that looks
  // like the unreported row "b" but cannot be its order: it was listed
  // before "b" was sent, or its report gave it to "a".
  struct Case {
    const char* name;
    const char* lookAlike;
    // True when the look-alike is read by a fetch before b is placed; false when it is the order
    // id that a's report names.
    bool listedBeforeB;
  } cases[] = {{"listed before b was sent", "70", true}, {"reported for a", "71", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeskFixture f;
    const auto& orders = f.desk.tables().orders();
    auto rowOf = [&](const std::string& cid) {
      return std::find_if(orders.begin(), orders.end(),
                          [&](const OrderRow& r) { return r[OrderRow::kClientRef] == cid; });
    };
    // Every order placed here is a market buy of one lot with no price.
    auto place = [&](const std::string& cid) {
      f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "", "1", "B", "M", cid, 0});
    };
    auto fetch = [&](std::vector<gateway::SubmittedOrdersResult> items) {
      ASSERT_TRUE(f.busy.take(DeskState::Initialising, false));
      f.desk.prepareOrderTablesFromAnyThread();
      sendPage(f, platform::Msg::AllOrdersReply, page(std::move(items)));
      for (int i = 0; i < 3; ++i) sendPage(f, platform::Msg::AllOrdersReply, page({}));
      ASSERT_EQ(f.busy.state(), DeskState::Idle);
    };
    place("a");
    const std::string sentAt = (*rowOf("a"))[OrderRow::kTime];
    // A filled server record shaped like b: its date and time are a's send time, and s[11] and
    // s[5] are "0".
    auto marketBuy = [&](const std::string& id) {
      gateway::SubmittedOrdersResult server = item(id, sentAt.substr(9), "F");
      server.s[7] = sentAt.substr(0, 8);
      server.s[11] = "0";
      server.s[5] = "0";
      return server;
    };
    if (c.listedBeforeB) {
      // An order of an earlier run, read by a fetch before "b" goes out.
      f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"a", "1", "71", "Filled", "", "", ""});
      fetch({marketBuy("70")});
      place("b");
    } else {
      place("b");
      f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"a", "1", "71", "Filled", "", "", ""});
    }
    // Resting orders push the filled rows out of the list.
    for (int i = 0; i < static_cast<int>(OrderTables::kKeptOrders); ++i) {
      f.hub.send(platform::Msg::PlaceOrder,
                 gateway::NewOrderRequest{"CLN6", "1.00", "1", "B", "L", "r" + std::to_string(i), 0});
      f.hub.send(platform::Msg::NewOrderReply,
                 gateway::OrderInfo{"r" + std::to_string(i), "0", std::to_string(100 + i), "Submitted", "", "", ""});
    }
    // After kKeptOrders resting rows are placed, a's row is gone, so the row itself can no longer
    // show that 71 belongs to a.
    ASSERT_EQ(rowOf("a"), orders.end());
    f.desk.onConnectionNotice(gateway::kRoleTrade, gateway::kLost, false);
    ASSERT_EQ((*rowOf("b"))[OrderRow::kStatus], "已发出但未收到委托回报");

    // In both cases b is still left as never delivered, with no order id.
    fetch({marketBuy(c.lookAlike)});
    EXPECT_EQ((*rowOf("b"))[OrderRow::kStatus], "未送达");
    EXPECT_EQ((*rowOf("b"))[OrderRow::kOrderId], "---");
  }
}

// Order 71 is refused with a reason in rs, which goes to the fourth status text in colour 255.
// Order 72 stays unanswered for now.
TEST(OrderTables, ARefusedOrderShowsItsReasonOrSaysTheServerGaveNone) {
  DeskFixture f;
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "71", 0});
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "3", "B", "L", "72", 0});
  gateway::OrderInfo refused{"71", "0", "501", "Inactive", "", "", ""};
  refused.rs = "可用资金不足,请入金";
  f.hub.send(platform::Msg::NewOrderReply, refused);
  EXPECT_EQ(f.panel.statuses.back().text4, "委托 501 (CLN6) 已作废：可用资金不足,请入金");
  EXPECT_EQ(f.panel.statuses.back().colour4, 255);
  // The reason is the 原因 field; its comma cannot split the row.
  auto lineOf = [&](const std::string& oid) {
    for (const auto& line : f.desk.tables().orderListLines()) {
      if (line.find("," + oid) != std::string::npos) return line;
    }
    return std::string();
  };
  // The reason's half-width comma appears as a full-width one, so the line still ends with the
  // order id, the reason and an empty last field.
  EXPECT_TRUE(lineOf("501").ends_with(",已作废,---,---,501,可用资金不足，请入金,")) << lineOf("501");
  auto lines = f.desk.tables().orderListLines();
  ASSERT_EQ(lines.size(), 2u);
  std::string other = lines[0].find(",501,") == std::string::npos ? lines[0] : lines[1];  // 72, not answered yet
  // The unanswered row has 11 commas, so a row without a reason gains no extra field.
  EXPECT_EQ(std::count(other.begin(), other.end(), ','), 11) << "no note, no extra fields: " << other;
  // A refusal without rs says the server gave no reason.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"72", "0", "502", "Inactive", "", "", ""});
  EXPECT_EQ(f.panel.statuses.back().text4, "委托 502 (CLN6) 已作废：服务器未给出原因");
  // A repeated report of the same refusal says nothing new.
  std::size_t shown = f.panel.statuses.size();
  f.hub.send(platform::Msg::NewOrderReply, refused);
  EXPECT_EQ(f.panel.statuses.size(), shown);
  // The reason outlives a reload of the list from the server (rows without the client reference).
  for (auto& row : f.desk.tables().orders()) row[OrderRow::kClientRef].clear();
  EXPECT_TRUE(lineOf("501").ends_with("501,可用资金不足，请入金,"));
}

// While the desk is busy with a positions query, opening the executions list or the funds view
// sends nothing and shows no message box.
TEST(OrderTables, OpenedListsLoadThemselvesQuietlyAndFundsFollowThePushes) {
  DeskFixture f;
  // Busy: opening a list asks nothing and shows no box.
  ASSERT_TRUE(f.busy.take(DeskState::QueryPositions, false));
  f.hub.send(platform::Msg::ExecutionsShown);
  f.hub.send(platform::Msg::FundsOrHistoryView, 0);
  EXPECT_TRUE(f.querySent().empty());
  f.busy.take(DeskState::Idle, false);
  // Free: the day's fills; 刷新 meanwhile neither asks twice nor complains.
  f.hub.send(platform::Msg::ExecutionsShown);
  f.hub.send(platform::Msg::ExecutionQuery);
  EXPECT_EQ(f.querySent(), std::vector<std::string>{"querydateorders@1#2026-12-17#2026-12-17#1#"});
  f.hub.send(platform::Msg::ExecutionsReply, 0);
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  // The funds load once; afterwards the pushes rewrite them.
  f.hub.send(platform::Msg::FundsOrHistoryView, 0);
  f.hub.send(platform::Msg::FundsOrHistoryQuery, PanelCommandRecord{{"查询"}});
  f.hub.send(platform::Msg::FundsReply, gateway::SummaryResult{"1", "2", "3", "4", "5", "6"});
  f.hub.send(platform::Msg::FundsOrHistoryView, 3);
  f.hub.send(platform::Msg::FundsOrHistoryView, 0);
  EXPECT_EQ(f.querySent().size(), 2u);
  // A push whose available funds read 777 rewrites the block a third time, as 777.00.
  f.hub.send(platform::Msg::TradeSummary, gateway::SummaryResult{"1", "2", "3", "777", "5", "6"});
  auto funds = f.panel.of(1624);
  ASSERT_EQ(funds.size(), 3u);
  EXPECT_NE(funds.back().find("777.00"), std::string::npos) << funds.back();
  EXPECT_TRUE(f.box.shown.empty());
}

// The pushes set up a long 2 CLN6 at 44.9 with multiplier 1000, and 3 GCQ6 at 1300 with side "1"
// and multiplier 1, which the comments below treat as short.
TEST(OrderTables, FillsThatClosePositionsAddUpTheRealisedProfitByCurrency) {
  DeskFixture f;
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44.9", "1000", "USD"});
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"GCQ6", "黄金2608(主力)", "", "1", "3", "1300", "1", "USD"});
  // Selling 1 of the long 2 at 45.00: (45.00 - 44.90) x 1 x 1000.
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "45.00", "1", "S", "L", "81", 0});
  // A ps of 45.00 for 1 lot gives the fill price 45.00. The panel shows one realised-profit line
  // per currency.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"81", "1", "801", "Filled", "", "45.00", ""});
  EXPECT_EQ(f.panel.of(1326), std::vector<std::string>{"已实现盈亏(本次登录)：美元 100.00"});
  // Buying more of a long position realises nothing.
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "", "1", "B", "M", "82", 0});
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"82", "1", "802", "Filled", "", "45.00", ""});
  EXPECT_EQ(f.panel.of(1326).size(), 1u);
  // Buying back 2 of the short gold in two fills, 1290 then 1310: +10 then -10.
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"GCQ6", "", "2", "B", "M", "83", 0});
  // A partial fill in a Submitted report already realises profit: 1 lot at 1290 against 1300 short
  // gives +10, so 100 + 10 = 110.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"83", "1", "803", "Submitted", "", "1290", ""});
  EXPECT_EQ(f.panel.of(1326).back(), "已实现盈亏(本次登录)：美元 110.00");
  // ps is cumulative: 2600 over 2 lots leaves 2600 - 1290 = 1310 for the second lot. Then 1300 -
  // 1310 = -10, and the total returns to 100.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"83", "2", "803", "Filled", "", "2600", ""});
  EXPECT_EQ(f.panel.of(1326).back(), "已实现盈亏(本次登录)：美元 100.00");
}

// A quote of a held contract moves the floating profit, its
// panel row, and the funds figures that hold it.
TEST(OrderTables, AQuoteMovesTheFloatingProfitTheRowAndTheFunds) {
  // The funds reply gives net liquidation 10000, initial margin 500, maintenance 400, available
  // 9500 and remaining liquidity 9600, while the position's profit starts at 100.
  DeskFixture f;
  f.hub.send(platform::Msg::FundsOrHistoryView, 0);
  f.hub.send(platform::Msg::PositionQuery);
  f.hub.send(platform::Msg::PositionReply,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44.9", "1000", "USD"});
  f.hub.send(platform::Msg::PositionReply);
  f.hub.send(platform::Msg::FundsOrHistoryQuery, PanelCommandRecord{{"查询"}});
  f.hub.send(platform::Msg::FundsReply, gateway::SummaryResult{"10000", "500", "400", "9500", "9600", "-1"});
  ASSERT_EQ(f.desk.tables().positions()[0].profit, "100.000000");

  // The quote is changed in the store before onQuote is called, and onQuote is given only the
  // contract code.
  market::Quote q = f.store.findContract("CLN6")->quote;
  q.last = "50";
  f.store.updateQuote(q);
  f.desk.tables().onQuote("CLN6");
  // (50.00 - 44.900) x 2 x 1000
  EXPECT_EQ(f.desk.tables().positions()[0].profit, "10200.000000");
  EXPECT_EQ(f.panel.of(1324).back(), "4 0 原油2607,CLN6,买,2,44.900,10200.00,美元");
  // Net liquidation, available funds and excess liquidity move by the change (+10100).
  auto funds = f.panel.of(1624).back();
  // 10000 + 10100 = 20100, 9500 + 10100 = 19600 and 9600 + 10100 = 19700, while the initial margin
  // stays 500.
  EXPECT_NE(funds.find("20100.00\n"), std::string::npos) << funds;
  EXPECT_NE(funds.find(" 500.00\n"), std::string::npos) << funds;
  EXPECT_NE(funds.find("19600.00\n"), std::string::npos) << funds;
  EXPECT_NE(funds.find("19700.00\n"), std::string::npos) << funds;
  EXPECT_EQ(f.panel.statuses.back().text2, "可用金额:19600.00 美元");

  q.last = "40";
  f.store.updateQuote(q);
  f.desk.tables().onQuote("CLN6");
  // (40 - 44.9) x 2 x 1000 = -9800.
  EXPECT_EQ(f.desk.tables().positions()[0].profit, "-9800.000000");
  // A quote of a contract not held, or one that moves nothing, writes no row.
  auto rows = f.panel.of(1324).size();
  // GCQ6 is not held, and a second CLN6 call with an unchanged quote moves no profit.
  f.desk.tables().onQuote("GCQ6");
  f.desk.tables().onQuote("CLN6");
  EXPECT_EQ(f.panel.of(1324).size(), rows);
}

// Issue 25 item 8: orders of the same second, newest first; a market order's price.
TEST(OrderTables, OrdersOfOneSecondListNewestFirstAndMarketOrdersShowNoZeroPrice) {
  // Three rows of the same second, each added with insertAsNewest, end up with the last one first:
  // 3, 2, 1.
  std::vector<OrderRow> rows;
  for (const char* id : {"1", "2", "3"}) {
    OrderRow r;
    r[OrderRow::kTime] = "20261217 10:00:00";
    r[OrderRow::kOrderId] = id;
    insertAsNewest(rows, r);
  }
  EXPECT_EQ(rows[0][OrderRow::kOrderId], "3");
  EXPECT_EQ(rows[2][OrderRow::kOrderId], "1");

  // A market order has type "0". With a zero price and nothing filled, its price reads 市价. Once
  // filled, it shows the average rounded to the given 2 decimals, so 45.071234 becomes 45.07.
  OrderRow market;
  market[OrderRow::kType] = "0";
  market[OrderRow::kPrice] = "0.00";
  market[OrderRow::kFilled] = "0";
  market[OrderRow::kAverage] = "---";
  EXPECT_EQ(orderPriceText(market, 2), "市价");
  market[OrderRow::kFilled] = "2";
  market[OrderRow::kAverage] = "45.071234";
  EXPECT_EQ(orderPriceText(market, 2), "45.07");
  // A limit order, type "1", shows its own price at 2 decimals, so 44.9 becomes 44.90.
  OrderRow limit;
  limit[OrderRow::kType] = "1";
  limit[OrderRow::kPrice] = "44.9";
  EXPECT_EQ(orderPriceText(limit, 2), "44.90");
}

// Each placed order redraws the list with a SetAll command carrying two renderings, text and
// drawn.
TEST(OrderTables, TheDrawnOrderListGivesEveryPriceItsOwnContractsDecimals) {
  DeskFixture f;
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"SIN6", "18.505", "1", "B", "L", "81", 0});
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.9", "1", "B", "L", "82", 0});
  ASSERT_FALSE(f.panel.orderCommands.empty());
  const desk::PanelListCommand& last = f.panel.orderCommands.back();
  ASSERT_EQ(last.op, desk::ListOp::SetAll);
  // Returns the first line of a multi-line text that holds the code between commas, or an empty
  // string if none does.
  auto lineWith = [](const std::string& rows, const std::string& code) {
    std::istringstream in(rows);
    for (std::string line; std::getline(in, line);) {
      if (line.find("," + code + ",") != std::string::npos) return line;
    }
    return std::string();
  };
  // The list's text rounds every row as its first (the panel contract's rule) ...
  ASSERT_EQ(f.desk.tables().orders().front()[OrderRow::kCode], "CLN6");
  EXPECT_NE(lineWith(last.text, "SIN6").find(",18.51,"), std::string::npos) << last.text;
  // ... what the panel draws does not: 18.505 silver under a CL order.
  EXPECT_NE(lineWith(last.drawn, "SIN6").find(",18.505,"), std::string::npos) << last.drawn;
  EXPECT_NE(lineWith(last.drawn, "CLN6").find(",44.90,"), std::string::npos) << last.drawn;
}
