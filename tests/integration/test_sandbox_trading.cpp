// Orders at the sandbox's trade server: their states, fills, cancels and the
// position and summary pushes, in literal wire texts.
#include <gtest/gtest.h>

#include "tests/integration/test_sandbox_wire.h"

namespace velmora::testing::wire {
namespace {

// SetUp fixes CLN6 at 45.00, so fills below are traced against bid 44.99 and ask 45.01; an ASSERT
// failing in SetUp skips the test body.
class SandboxTrading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.started);
    // CLN6 at 45.00: bid 44.99, ask 45.01.
    ASSERT_EQ(run.sandbox.admin("price CLN6 45.00"), "ok CLN6 45.00");
    login = gatewayLogin(run.ports.gateway, "demo", "demo123");
    trade = assigned(run.ports.trade, "demo", "demo123", login);
  }

  // The states of the order with client reference `cid`, in push order.
  std::vector<std::string> states(const std::string& cid) {
    // Scans every OrderInfo push received so far and keeps the st value of those whose cid
    // matches.
    std::vector<std::string> out;
    for (const auto& info : orderInfos(trade->text())) {
      if (tagValue(info, "cid") == cid) out.push_back(tagValue(info, "st"));
    }
    return out;
  }
  // The latest push of the order, or "" when none has arrived.
  std::string last(const std::string& cid) {
    std::string found;
    for (const auto& info : orderInfos(trade->text())) {
      if (tagValue(info, "cid") == cid) found = info;
    }
    return found;
  }
  std::string orderId(const std::string& cid) {
    // Waits for a first push of the order, then takes oid from the latest one.
    EXPECT_TRUE(trade->waitFor("cid:" + cid + "#"));
    return tagValue(last(cid), "oid");
  }

  SandboxRun run;
  Login login;
  std::unique_ptr<WireClient> trade;
};

TEST_F(SandboxTrading, MarketOrderGoesReceivedSubmittedFilledWithPositionAndSummary) {
  // Request fields after the code: price (empty for market), quantity, side B/S, type M/L/S,
  // client reference.
  trade->send("neworder@CLN6||3|B|M|5001|");
  ASSERT_TRUE(trade->waitFor("st:Filled"));
  EXPECT_EQ(states("5001"), (std::vector<std::string>{"Received", "Submitted", "Filled"}));
  std::string filled = last("5001");
  EXPECT_EQ(tagValue(filled, "fnum"), "3");
  // ps is quantity times fill price: 3 × 45.01 = 135.03.
  EXPECT_EQ(tagValue(filled, "ps"), "135.03");  // 3 at the ask 45.01
  EXPECT_EQ(tagValue(filled, "mg"), "7.50");
  EXPECT_FALSE(tagValue(filled, "oid").empty());
  EXPECT_TRUE(std::regex_match(tagValue(filled, "ot"), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

  ASSERT_TRUE(trade->waitFor("SummaryResult@"));
  // The position push holds quantity 3 and the average price 45.0100, with four decimals.
  EXPECT_NE(trade->text().find("PositionResult@[CLN6|原油2607(主力)|NYMEX#0#3#45.0100#1000#USD]#@"), std::string::npos)
      << trade->text();
  // 14 is the length of "SummaryResult@"; the summary body before "#@" must have six '#'-separated
  // fields.
  std::string summary = trade->text().substr(trade->text().find("SummaryResult@") + 14);
  EXPECT_EQ(split(summary.substr(0, summary.find("#@")), '#').size(), 6u);

  // Selling them closes the position: a push with quantity 0.
  trade->clear();
  trade->send("neworder@CLN6||3|S|M|5002|");
  ASSERT_TRUE(trade->waitFor("PositionResult@"));
  // The quantity field reads 0 after the sell.
  EXPECT_NE(trade->text().find("PositionResult@[CLN6|原油2607(主力)|NYMEX#0#0#"), std::string::npos);
}

TEST_F(SandboxTrading, LimitOrderFillsWhenThePriceCrossesIt) {
  trade->send("neworder@CLN6|44.90|2|B|L|5101|");
  ASSERT_TRUE(trade->waitFor("st:Submitted"));
  EXPECT_TRUE(trade->silentFor(50ms));  // the ask 45.01 is above the limit
  EXPECT_EQ(states("5101"), (std::vector<std::string>{"Received", "Submitted"}));

  // At 44.88 the ask is 44.89, below the 44.90 limit, so the order fills at the ask: 2 × 44.89 =
  // 89.78.
  ASSERT_EQ(run.sandbox.admin("price CLN6 44.88"), "ok CLN6 44.88");  // ask 44.89
  ASSERT_TRUE(trade->waitFor("st:Filled"));
  EXPECT_EQ(tagValue(last("5101"), "ps"), "89.78");
}

TEST_F(SandboxTrading, StopOrderWaitsPreSubmittedUntilTheLastPriceReachesIt) {
  // The buy stop waits on the last price: 45.10 leaves it waiting, 45.20 triggers it, and it fills
  // at that quote's ask 45.21.
  trade->send("neworder@CLN6|45.20|1|B|S|5201|");
  ASSERT_TRUE(trade->waitFor("st:PreSubmitted"));
  run.sandbox.admin("price CLN6 45.10");
  EXPECT_TRUE(trade->silentFor(50ms));
  run.sandbox.admin("price CLN6 45.20");
  ASSERT_TRUE(trade->waitFor("st:Filled"));
  EXPECT_EQ(states("5201"), (std::vector<std::string>{"Received", "PreSubmitted", "Submitted", "Filled"}));
  EXPECT_EQ(tagValue(last("5201"), "ps"), "45.21");
}

TEST_F(SandboxTrading, CancelGoesPendingCancelThenCancelled) {
  trade->send("neworder@CLN6|40.00|1|B|L|5301|");
  std::string oid = orderId("5301");
  ASSERT_TRUE(trade->waitFor("st:Submitted"));
  trade->send("cancleorder@" + oid);
  ASSERT_TRUE(trade->waitFor("st:Cancelled"));
  EXPECT_EQ(states("5301"), (std::vector<std::string>{"Received", "Submitted", "PendingCancel", "Cancelled"}));
  EXPECT_EQ(tagValue(last("5301"), "oid"), oid);

  // Cancelling it again reports it as it is; an unknown id gets no answer.
  trade->clear();
  // A second cancel answers with the order's current Cancelled state; an id the sandbox doesn't
  // know gets nothing.
  trade->send("cancleorder@" + oid);
  ASSERT_TRUE(trade->waitFor("st:Cancelled"));
  trade->clear();
  trade->send("cancleorder@999999");
  EXPECT_TRUE(trade->silentFor(100ms));
}

// Another account's cancel is ignored without a reply, and the owner gets no push either.
TEST_F(SandboxTrading, OtherAccountsCannotCancelAnOrder) {
  trade->send("neworder@CLN6|40.00|1|B|L|5401|");
  std::string oid = orderId("5401");
  ASSERT_TRUE(trade->waitFor("st:Submitted"));
  Login other = gatewayLogin(run.ports.gateway, "张三", "demo123");
  auto intruder = assigned(run.ports.trade, "张三", "demo123", other);
  intruder->send("cancleorder@" + oid);
  EXPECT_TRUE(intruder->silentFor(100ms));
  trade->clear();
  EXPECT_TRUE(trade->silentFor(50ms));
}

TEST_F(SandboxTrading, BadOrdersBecomeInactiveWithTheirReason) {
  struct Case {
    std::string why, request, reason;
  };
  // The session case comes last, so every earlier case runs with the session open.
  const std::vector<Case> cases = {
      {"unknown code", "neworder@XXXX||1|B|M|6001|", "合约不存在"},
      {"zero quantity", "neworder@CLN6||0|B|M|6002|", "数量无效"},
      {"quantity not a number", "neworder@CLN6||1x|B|M|6003|", "数量无效"},
      {"side", "neworder@CLN6||1|X|M|6004|", "买卖方向无效"},
      {"price type", "neworder@CLN6|45.00|1|B|Q|6005|", "委托类型无效"},
      {"price off the tick grid", "neworder@SIN6|18.503|1|B|L|6006|", "价格无效"},
      {"no limit price", "neworder@CLN6||1|B|L|6007|", "价格无效"},
      {"more than the funds cover", "neworder@GCQ6||100000|B|M|6008|", "可用资金不足"},
      {"over the account's limit", "neworder@CLN6||20000000|B|M|6009|", "数量超过账户单笔上限 10000000"},
      {"outside the session", "session closed", "不在交易时段"},
  };
  for (const auto& [why, request, reason] : cases) {
    std::string sent = request;
    if (request.starts_with("session")) {
      ASSERT_EQ(run.sandbox.admin(request), "ok");
      sent = "neworder@CLN6||1|B|M|6010|";
    }
    // Every reference has four digits and a trailing '|': for "…|6010|" the last five characters
    // are "6010|", so substr(size-5, 4) gives "6010".
    std::string cid = sent.substr(sent.size() - 5, 4);
    trade->send(sent);
    // The first push of a refused order already shows fnum 0 and mg 0.00.
    ASSERT_TRUE(trade->waitFor("cid:" + cid + "#fnum:0#mg:0.00#oid:")) << why;
    // The Inactive push may come in a later read, so pumping goes on until two states are known.
    ASSERT_TRUE(eventually([&] {
      trade->pump();
      return states(cid).size() == 2;
    })) << why;
    EXPECT_EQ(states(cid), (std::vector<std::string>{"Received", "Inactive"})) << why;
    EXPECT_EQ(tagValue(last(cid), "rs"), reason) << why;
  }
  // Accepted orders carry no reason tag at all.
  ASSERT_EQ(run.sandbox.admin("session open"), "ok");
  trade->clear();
  trade->send("neworder@CLN6||1|B|M|6011|");
  ASSERT_TRUE(trade->waitFor("st:Filled"));
  // No push after the clear carries an rs tag.
  EXPECT_EQ(trade->text().find("#rs:"), std::string::npos);
}

TEST_F(SandboxTrading, LargeOrderFillsInPartsOverSeveralQuoteSteps) {
  // At most 30 lots are shown at the ask each step.
  trade->send("neworder@CLN6||200|B|M|7001|");
  std::string first;
  // Waits for the first push with a nonzero fill; the order must still be Submitted with fewer
  // than 200 lots filled.
  ASSERT_TRUE(eventually([&] {
    trade->pump(2ms);
    for (const auto& info : orderInfos(trade->text())) {
      if (tagValue(info, "cid") == "7001" && tagValue(info, "fnum") != "0") {
        first = info;
        return true;
      }
    }
    return false;
  }));
  int filled = std::stoi(tagValue(first, "fnum"));
  EXPECT_LT(filled, 200);
  EXPECT_EQ(tagValue(first, "st"), "Submitted");
  // Each "step" moves the quotes once; steps go on until the order is Filled.
  ASSERT_TRUE(eventually([&] {
    run.sandbox.admin("step");
    trade->pump(2ms);
    return tagValue(last("7001"), "st") == "Filled";
  }));
  EXPECT_EQ(tagValue(last("7001"), "fnum"), "200");
  int previous = 0;
  // Across all pushes of the order the filled count never goes down.
  for (const auto& info : orderInfos(trade->text())) {
    if (tagValue(info, "cid") != "7001") continue;
    int now = std::stoi(tagValue(info, "fnum"));
    EXPECT_GE(now, previous);
    previous = now;
  }
}

TEST_F(SandboxTrading, RequestsCoalescedOrSplitAcrossReadsAreAllServed) {
  // Two requests in one write, then a third cut at byte 11 ("neworder@CL" and the rest) with a
  // 20ms pause, so the sandbox must keep the partial request until the rest comes.
  trade->send("neworder@CLN6|40.00|1|B|L|8001|neworder@CLN6|40.01|1|B|L|8002|");
  std::string request = "neworder@CLN6|40.02|1|B|L|8003|";
  trade->send(request.substr(0, 11));
  trade->pump(20ms);
  trade->send(request.substr(11));
  for (const char* cid : {"8001", "8002", "8003"}) EXPECT_TRUE(trade->waitFor(std::string("cid:") + cid + "#"));

  // A cancel has no end mark: its id ends with the read, or where the next request starts.
  std::string a = orderId("8001");
  std::string b = orderId("8002");
  trade->clear();
  // The first id ends where "cancleorder@" starts, the second at the end of the read; waiting for
  // the second's push means the first's is already in the text.
  trade->send("cancleorder@" + a + "cancleorder@" + b);
  EXPECT_TRUE(trade->waitFor("oid:" + b + "#ps:0.00#st:Cancelled"));
  EXPECT_NE(trade->text().find("oid:" + a + "#ps:0.00#st:Cancelled"), std::string::npos);
}

}  // namespace
}  // namespace velmora::testing::wire
