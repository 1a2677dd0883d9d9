// Session behaviour of the sandbox: forced logout on a second login, the
// outdated-version notice, dropped connections, refused re-logins and split
// writes driven from the control port.
#include <gtest/gtest.h>

#include "tests/integration/test_sandbox_wire.h"

namespace velmora::testing::wire {
namespace {

// Each test gets its own SandboxRun: ephemeral ports, seed 42, quotes still unless a test moves
// them, and forced-out connections closed 100ms after the notice.
class SandboxSessions : public ::testing::Test {
 protected:
  SandboxRun run;
};

// A second gateway login of the same user sends "SameLogin#@" to the first login's trade and query
// connections only; the market connection and another account's trade connection must stay quiet.
TEST_F(SandboxSessions, SecondLoginForcesTheFirstOutOfTradeAndQuery) {
  Login first = gatewayLogin(run.ports.gateway, "demo", "demo123");
  auto trade = assigned(run.ports.trade, "demo", "demo123", first);
  auto query = assigned(run.ports.query, "demo", "demo123", first);
  auto market = assigned(run.ports.market.at("CL"), "demo", "demo123", first);
  Login otherCustomer = gatewayLogin(run.ports.gateway, "张三", "demo123");
  auto bystander = assigned(run.ports.trade, "张三", "demo123", otherCustomer);

  Login second = gatewayLogin(run.ports.gateway, "demo", "demo123");
  // Distinct marks are the precondition for the rest: if the gateway reused the mark, the stale
  // re-login below could not be told apart from the new one.
  ASSERT_NE(second.mark, first.mark);
  EXPECT_TRUE(trade->waitFor("SameLogin#@"));
  EXPECT_TRUE(query->waitFor("SameLogin"));
  // The query port frames its output as "^^N~~payload", so the notice is checked as the last
  // decoded frame, while on the trade port it is found in the raw text.
  EXPECT_EQ(query->frames().back(), "SameLogin#@");
  market->clear();
  // Clearing first drops earlier bytes; the check passes if nothing arrives in 50ms or if what
  // arrives holds no SameLogin.
  EXPECT_TRUE(market->silentFor(50ms) || market->text().find("SameLogin") == std::string::npos);
  EXPECT_TRUE(bystander->silentFor(50ms));

  // The old login no longer trades; its mark is refused, the new one accepted.
  trade->clear();
  // An order on the forced-out connection gets no answer at all, not even an Inactive push.
  trade->send("neworder@CLN6||1|B|M|1|");
  EXPECT_TRUE(trade->silentFor(100ms));
  // A fresh connection presenting the first mark is refused with status -1, while assigned() below
  // shows the second mark is accepted.
  WireClient stale(run.ports.trade);
  stale.send(reloginText("demo", "demo123", first));
  ASSERT_TRUE(stale.waitFor("#@"));
  EXPECT_EQ(stale.text(), "loginresult@status:-1#@");
  assigned(run.ports.trade, "demo", "demo123", second);
  // The forced-out connections are closed after a grace period.
  EXPECT_TRUE(trade->waitForClose());
}

// The number after "ok" matches the connections reached here: one depth connection gets status -2,
// the proxy trade and proxy query connections get SameLogin.
TEST_F(SandboxSessions, ControlPortSendsSameLoginAndTheVersionNotice) {
  Login login = gatewayLogin(run.ports.gateway, "operator", "operator123");
  auto proxyTrade = assigned(run.ports.proxyTrade, "operator", "operator123", login);
  auto proxyQuery = assigned(run.ports.proxyQuery, "operator", "operator123", login);
  auto depth = assigned(run.ports.depth.at("GC"), "operator", "operator123", login);

  EXPECT_EQ(run.sandbox.admin("status2 depth:GC"), "ok 1");
  EXPECT_TRUE(depth->waitFor("loginresult@status:-2#@"));
  EXPECT_EQ(run.sandbox.admin("samelogin operator"), "ok 2");
  EXPECT_TRUE(proxyTrade->waitFor("SameLogin#@"));
  EXPECT_TRUE(proxyQuery->waitFor("SameLogin#@"));
  // A user with no login gets an error naming that user.
  EXPECT_EQ(run.sandbox.admin("samelogin nobody"), "error no login of nobody");
}

// "sessions" lists the count, then role:user pairs; "drop trade demo" closes one connection and
// leaves the query connection answering.
TEST_F(SandboxSessions, DropClosesTheChosenConnectionsOnly) {
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
  auto trade = assigned(run.ports.trade, "demo", "demo123", login);
  auto query = assigned(run.ports.query, "demo", "demo123", login);
  EXPECT_EQ(run.sandbox.admin("sessions"), "ok 2 query:demo trade:demo");
  EXPECT_EQ(run.sandbox.admin("drop trade demo"), "ok 1");
  EXPECT_TRUE(trade->waitForClose());
  query->send("queryposition@");
  // A fresh account has no positions, so the reply is the bare "PositionResult@#@".
  EXPECT_TRUE(query->waitFor("PositionResult@#@"));
  // The client comes back with the same mark.
  assigned(run.ports.trade, "demo", "demo123", login);
}

// The refusal is armed for one role and user and used up by the first matching attempt.
TEST_F(SandboxSessions, RefuseReloginRefusesOnlyTheNextMatchingAttempt) {
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
  ASSERT_EQ(run.sandbox.admin("refuse-relogin query demo"), "ok");
  WireClient refused(run.ports.query);
  refused.send(reloginText("demo", "demo123", login));
  ASSERT_TRUE(refused.waitFor("#@"));
  EXPECT_EQ(refused.frames().at(0), "loginresult@status:-1#@");
  assigned(run.ports.trade, "demo", "demo123", login);  // another role: not refused
  assigned(run.ports.query, "demo", "demo123", login);  // the next attempt: accepted

  // At the gateway it refuses the next login of that name.
  ASSERT_EQ(run.sandbox.admin("refuse-relogin gateway demo"), "ok");
  // At the gateway the first login is refused and the one after it is accepted with status 1.
  EXPECT_EQ(gatewayLogin(run.ports.gateway, "demo", "demo123").reply, "loginresult@status:-1#@");
  EXPECT_TRUE(gatewayLogin(run.ports.gateway, "demo", "demo123").reply.starts_with("loginresult@status:1#"));
}

// "split query demo 3,9" cuts the next write at byte offsets 3 and 9: the frame
// "^^17~~PositionResult@#@" (payload 17 bytes) arrives as "^^1", "7~~Pos" and the rest.
TEST_F(SandboxSessions, SplitWriteArrivesInSeparateReadsAtTheOffsets) {
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
  auto query = assigned(run.ports.query, "demo", "demo123", login);
  ASSERT_EQ(run.sandbox.admin("split query demo 3,9"), "ok");
  query->send("queryposition@");
  ASSERT_TRUE(query->waitFor("PositionResult@#@"));
  ASSERT_EQ(query->reads().size(), 3u);
  EXPECT_EQ(query->reads()[0], "^^1");
  EXPECT_EQ(query->reads()[1], "7~~Pos");
  EXPECT_EQ(query->bytes(), "^^17~~PositionResult@#@");

  // Only the next message was split.
  query->clear();
  query->send("querysummary@");
  // The reply to the next request comes in a single read, so the split was one-shot.
  ASSERT_TRUE(query->waitFor("-1#@"));
  EXPECT_EQ(query->reads().size(), 1u);
}

// Commands are newline-ended; each gets one reply line, in the order sent.
TEST_F(SandboxSessions, ControlPortAnswersOneLinePerCommand) {
  WireClient control(run.ports.admin);
  // 45.005 is off the tick grid and is refused; 45.01 is accepted and echoed.
  control.sendRaw("ports\nbogus\nprice CLN6 45.005\nprice CLN6 45.01\ndrop nowhere\n");
  ASSERT_TRUE(eventually([&] {
    control.pump(5ms);
    // Five commands give five newlines; split() then yields six pieces, the last one empty.
    return std::count(control.bytes().begin(), control.bytes().end(), '\n') == 5;
  }));
  auto lines = split(control.bytes(), '\n');
  EXPECT_EQ(lines[0], "ok " + run.ports.toJson());
  EXPECT_TRUE(lines[1].starts_with("error unknown command"));
  EXPECT_TRUE(lines[2].starts_with("error price not on the tick grid"));
  EXPECT_EQ(lines[3], "ok CLN6 45.01");
  EXPECT_EQ(lines[4], "error unknown role nowhere");
}

}  // namespace
}  // namespace velmora::testing::wire
