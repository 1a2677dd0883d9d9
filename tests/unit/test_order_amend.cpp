// Amending a working order: cancel first, the new order only once the cancel
// is confirmed, nothing when the cancel turned into a fill.
#include <gtest/gtest.h>

#include "client/desk/order_tables.h"
#include "tests/support/desk_fixture.h"

using namespace velmora;
using desk::DeskState;
using desk::OrderRow;
using velmora::testing::DeskFixture;

namespace {

gateway::OrderInfo report(const std::string& cid, const std::string& fnum, const std::string& oid,
                          const std::string& st) {
  return gateway::OrderInfo{cid, fnum, oid, st, "", "", ""};
}

// A working limit buy of 5 CLN6 at 44.90, order id 301, 2 of them filled.
struct AmendFixture : DeskFixture {
  AmendFixture() {
    hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "5", "B", "L", "301", 0});
    hub.send(platform::Msg::NewOrderReply, report("301", "2", "301", "Submitted"));
  }
  int amend(const std::string& oid, const std::string& price, const std::string& qty = {}) {
    return hub.send(platform::Msg::AmendOrder, desk::PanelCommandRecord{{oid, price, qty}});
  }
  std::string lineOf(const std::string& needle) {
    for (const auto& line : desk.tables().orderListLines()) {
      if (line.find(needle) != std::string::npos) return line;
    }
    return {};
  }
};

TEST(OrderAmend, TheNewOrderGoesOnlyOnceTheCancelIsConfirmed) {
  AmendFixture f;
  ASSERT_EQ(f.amend("301", "44.85"), 0);
  EXPECT_EQ(f.tradeSent().back(), "cancleorder@301");
  EXPECT_EQ(f.busy.state(), DeskState::Cancel);
  // On its way: nothing new yet, whatever the server says in between.
  f.hub.send(platform::Msg::CancelOrderReply, report("301", "2", "301", "PendingCancel"));
  EXPECT_EQ(f.tradeSent().size(), 2u);
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  // A fill while cancelling counts against the new order: 5 - 3 filled = 2 left.
  f.hub.send(platform::Msg::CancelOrderReply, report("301", "3", "301", "Cancelled"));
  auto sent = f.tradeSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].rfind("neworder@CLN6|44.85|2|B|L|", 0), 0u) << sent[2];
  EXPECT_TRUE(f.box.shown.empty());
  // The list links the two rows.
  EXPECT_TRUE(f.lineOf(",301,").ends_with(",已改单")) << f.lineOf(",301,");
  EXPECT_TRUE(f.lineOf("44.85").ends_with(",改自 301")) << f.lineOf("44.85");
  std::string cid = sent[2].substr(sent[2].rfind('|', sent[2].size() - 2) + 1);
  cid.pop_back();
  f.hub.send(platform::Msg::NewOrderReply, report(cid, "0", "302", "Submitted"));
  EXPECT_TRUE(f.lineOf(",301,").ends_with(",已改为 302")) << f.lineOf(",301,");
  // A later report of the old order sends nothing more.
  f.hub.send(platform::Msg::NewOrderReply, report("301", "3", "301", "Cancelled"));
  EXPECT_EQ(f.tradeSent().size(), 3u);
}

TEST(OrderAmend, ACancelThatTurnedIntoAFillSendsNothingAndSaysSo) {
  for (const char* ending : {"Filled", "Inactive"}) {
    AmendFixture f;
    ASSERT_EQ(f.amend("301", "44.85", "4"), 0);
    f.hub.send(platform::Msg::CancelOrderReply, report("301", "5", "301", ending));
    EXPECT_EQ(f.tradeSent().size(), 2u) << ending;
    ASSERT_EQ(f.box.shown.size(), 1u) << ending;
    EXPECT_NE(f.box.shown[0].find("改单未执行"), std::string::npos) << f.box.shown[0];
    EXPECT_TRUE(f.lineOf(",301,").ends_with(",改单未执行")) << f.lineOf(",301,");
    EXPECT_FALSE(f.desk.amend().pending());
  }
}

TEST(OrderAmend, AGivenQuantityLosesTheFillsThatCameDuringTheCancel) {
  AmendFixture f;
  ASSERT_EQ(f.amend("301", "44.80", "4"), 0);
  f.hub.send(platform::Msg::CancelOrderReply, report("301", "4", "301", "Cancelled"));
  EXPECT_EQ(f.tradeSent().back().rfind("neworder@CLN6|44.80|2|B|L|", 0), 0u) << f.tradeSent().back();
  // Everything asked for filled meanwhile: nothing is sent.
  AmendFixture g;
  ASSERT_EQ(g.amend("301", "44.80", "1"), 0);
  g.hub.send(platform::Msg::CancelOrderReply, report("301", "3", "301", "Cancelled"));
  EXPECT_EQ(g.tradeSent().size(), 2u);
  EXPECT_EQ(g.box.shown.size(), 1u);
}

TEST(OrderAmend, RefusalsSendNothing) {
  struct Case {
    const char* why;
    std::string oid, price, qty, box;
  };
  const Case cases[] = {
      {"unknown order", "999", "44.85", "", "只能改单尚未成交的委托！"},
      {"off the tick grid", "301", "44.855", "", "您输入的价格不是最小变动价格的整数倍，最小变动价格为: 0.01 ！"},
      {"no quantity", "301", "44.85", "0", "数量要大于0！"},
  };
  for (const auto& c : cases) {
    AmendFixture f;
    EXPECT_EQ(f.amend(c.oid, c.price, c.qty), -1) << c.why;
    EXPECT_EQ(f.tradeSent().size(), 1u) << c.why;
    EXPECT_EQ(f.box.shown, std::vector<std::string>{c.box}) << c.why;
    EXPECT_EQ(f.busy.state(), DeskState::Idle) << c.why;
  }
  // A finished order cannot be amended; a second amend waits for the first.
  AmendFixture f;
  f.hub.send(platform::Msg::NewOrderReply, report("301", "5", "301", "Filled"));
  EXPECT_EQ(f.amend("301", "44.85"), -1);
  AmendFixture g;
  ASSERT_EQ(g.amend("301", "44.85"), 0);
  EXPECT_EQ(g.amend("301", "44.80"), -1);
  EXPECT_EQ(g.tradeSent().size(), 2u);
  AmendFixture h;
  h.states.trade = gateway::kLost;
  EXPECT_EQ(h.amend("301", "44.85"), -1);
  EXPECT_EQ(h.box.shown.back(), "交易服务器已断开！不能进行改单操作！");
}

}  // namespace
