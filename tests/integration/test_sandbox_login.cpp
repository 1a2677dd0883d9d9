// The sandbox's login gateway and the re-login at the assigned servers, in
// literal wire texts.
#include <gtest/gtest.h>

#include <map>

#include "tests/integration/test_sandbox_wire.h"

namespace velmora::testing::wire {
namespace {

struct Record {
  std::vector<std::string> fields;
  int type() const { return std::stoi(fields.at(6)); }
};

// The "#markserver:" records of a login reply, each split at "|".
std::vector<Record> records(const std::string& reply) {
  // 12 is the length of "#markserver:", so value starts at the first record.
  std::string value = reply.substr(reply.find("#markserver:") + 12);
  // Cutting at "#@" keeps the end mark out of the last record.
  value = value.substr(0, value.find("#@"));
  std::vector<Record> out;
  // Records are joined by "&" and a full reply ends in "&#@", so the last piece is empty and is
  // skipped below.
  for (const auto& piece : split(value, '&')) {
    if (!piece.empty()) out.push_back({split(piece, '|')});
  }
  return out;
}

// Each test gets a sandbox of its own, started before the test and torn down after it, so no login
// or admin change carries over between tests.
class SandboxLogin : public ::testing::Test {
 protected:
  SandboxRun run;
};

// The type codes the checks below rely on are 1 for market data, 2 for depth, 3 for trade and 4
// for query. Types 5 and 6 are the proxy servers, which only the operator receives.
TEST_F(SandboxLogin, CustomerGetsMarketDepthTradeAndQueryServers) {
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
  ASSERT_EQ(login.reply.rfind("loginresult@status:1#mark:", 0), 0u) << login.reply;
  EXPECT_TRUE(login.reply.ends_with("&#@"));
  EXPECT_EQ(login.mark.size(), 16u);
  EXPECT_EQ(tagValue(login.reply, "nikename"), "演示客户");
  EXPECT_FALSE(tagValue(login.reply, "code").empty());

  std::map<int, std::vector<std::string>> byType;
  for (const auto& r : records(login.reply)) {
    ASSERT_EQ(r.fields.size(), 10u);
    EXPECT_EQ(r.fields[3], "127.0.0.1");
    EXPECT_EQ(r.fields[9], login.range);
    // Each record is keyed as "name:port" so it can be compared with the ports the run reports.
    byType[r.type()].push_back(r.fields[0] + ":" + r.fields[4]);
  }
  std::vector<std::string> markets;
  for (const auto& [code, port] : run.ports.market) markets.push_back(code + ":" + std::to_string(port));
  // Only the set of market records matters, so the reply's order is sorted away before the
  // comparison.
  std::sort(byType[1].begin(), byType[1].end());
  EXPECT_EQ(byType[1], markets);
  EXPECT_EQ(byType[2].size(), 5u);
  EXPECT_EQ(byType[3], std::vector<std::string>{"TRADE:" + std::to_string(run.ports.trade)});
  EXPECT_EQ(byType[4], std::vector<std::string>{"QUERY:" + std::to_string(run.ports.query)});
  // count() is used rather than operator[] so that no empty entry is inserted; a customer gets no
  // proxy records.
  EXPECT_EQ(byType.count(5), 0u);
  EXPECT_EQ(byType.count(6), 0u);
}

TEST_F(SandboxLogin, OperatorAlsoGetsTheProxyServers) {
  Login login = gatewayLogin(run.ports.gateway, "operator", "operator123");
  std::map<int, std::string> roles;
  // operator[] keeps the last record of each type. A missing type reads back as an empty string,
  // so the checks fail instead of throwing.
  for (const auto& r : records(login.reply)) roles[r.type()] = r.fields[0] + ":" + r.fields[4];
  EXPECT_EQ(roles[5], "PROXYTRADE:" + std::to_string(run.ports.proxyTrade));
  EXPECT_EQ(roles[6], "PROXYQUERY:" + std::to_string(run.ports.proxyQuery));
}

TEST_F(SandboxLogin, ChineseNameDigestIsOverGbkBytes) {
  // A login with a non-ASCII account name succeeds, and the nickname comes back as the same text.
  Login login = gatewayLogin(run.ports.gateway, "张三", "demo123");
  EXPECT_EQ(login.reply.rfind("loginresult@status:1#", 0), 0u) << login.reply;
  EXPECT_EQ(tagValue(login.reply, "nikename"), "张三");
}

TEST_F(SandboxLogin, RangeCodeOfTheRequestIsTheRangeOfEveryRecord) {
  // The fourth argument is the range code. It must reach login.range and every record's field 9
  // unchanged.
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123", "ABC123");
  EXPECT_EQ(login.range, "ABC123");
  for (const auto& r : records(login.reply)) EXPECT_EQ(r.fields[9], "ABC123");
}

// The five cases are a wrong password, an unknown account, a simulated customer with an empty
// password, an empty digest and an empty name. All five get the identical "-1" answer, so the
// reply does not show which part was wrong.
TEST_F(SandboxLogin, RefusesWrongDigestsAndAccountsThatCannotLogIn) {
  const std::vector<std::string> requests = {
      "login@uName:demo#uPwd:" + loginDigest("demo", "wrong") + "#@",
      "login@uName:nobody#uPwd:" + loginDigest("nobody", "demo123") + "#@",
      "login@uName:李四#uPwd:" + loginDigest("李四", "") + "#@",  // simulated customer
      "login@uName:demo#uPwd:#@",
      "login@uName:#uPwd:" + loginDigest("", "demo123") + "#@",
  };
  // Each request uses a fresh connection, so each refusal is that connection's first and comes
  // back without the growing delay the limits tests measure.
  for (const auto& request : requests) {
    WireClient gateway(run.ports.gateway);
    gateway.send(request);
    ASSERT_TRUE(gateway.waitFor("#@")) << request;
    EXPECT_EQ(gateway.text(), "loginresult@status:-1#@") << request;
  }
}

TEST_F(SandboxLogin, QuoteOnlyRangeGivesMarketDataAndDepthOnly) {
  // With this range code any password logs in, and the reply holds ten records, all of them market
  // data or depth.
  Login login = gatewayLogin(run.ports.gateway, "guest", "anything", "QX27PLWNTA4K");
  ASSERT_EQ(login.reply.rfind("loginresult@status:1#", 0), 0u) << login.reply;
  auto list = records(login.reply);
  ASSERT_EQ(list.size(), 10u);
  for (const auto& r : list) EXPECT_TRUE(r.type() == 1 || r.type() == 2) << r.fields[0];

  // Its market data re-login is accepted; trade is not offered to it.
  WireClient market(run.ports.market.at("CL"));
  market.send(reloginText("guest", "anything", login));
  EXPECT_TRUE(market.waitFor("[contractlist|CL|原油-NYMEX]"));
  // The re-login answer is the first frame, before the contract list.
  EXPECT_EQ(market.frames().at(0), "loginresult@status:1#name:guest#@");
  WireClient trade(run.ports.trade);
  trade.send(reloginText("guest", "anything", login));
  ASSERT_TRUE(trade.waitFor("#@"));
  EXPECT_EQ(trade.text(), "loginresult@status:-1#@");
}

TEST_F(SandboxLogin, ReloginByMarkAtEachServerKind) {
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
  // The same re-login text is accepted by a trade, a market data and a depth server alike.
  for (int port : {run.ports.trade, run.ports.market.at("GC"), run.ports.depth.at("SI")}) {
    WireClient c(port);
    c.send(reloginText("demo", "demo123", login));
    EXPECT_TRUE(c.waitFor("loginresult@status:1#name:demo#@")) << port;
  }
  WireClient query(run.ports.query);
  query.send(reloginText("demo", "demo123", login));
  ASSERT_TRUE(query.waitFor("#@"));
  // The query server's answer is read from its first frame rather than the raw text.
  EXPECT_EQ(query.frames().at(0), "loginresult@status:1#name:demo#@");

  // The refused cases are a wrong password, a mark digest made for another range, another
  // account's name, and a proxy server that a customer was never given.
  const std::vector<std::pair<int, std::string>> refused = {
      {run.ports.trade, reloginText("demo", "wrong", login)},
      {run.ports.trade, "login@mark:" + markDigest("demo123", login.mark, "OTHER") + "#name:demo#loginrange:OTHER#@"},
      {run.ports.trade, reloginText("张三", "demo123", login)},
      {run.ports.proxyTrade, reloginText("demo", "demo123", login)},  // a customer has no proxy servers
  };
  for (const auto& [port, text] : refused) {
    WireClient c(port);
    c.send(text);
    ASSERT_TRUE(c.waitFor("#@")) << text;
    EXPECT_EQ(c.text(), "loginresult@status:-1#@") << text;
  }
}

// The contract tag asks for a single record. The same range then gives back the mark of the
// earlier login instead of a new one.
TEST_F(SandboxLogin, FallbackReloginAnswersOneRecordOfTheSameLogin) {
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123", "R1");
  WireClient gateway(run.ports.gateway);
  gateway.send("login@uName:demo#uPwd:" + loginDigest("demo", "demo123") + "#uContract:TRADE#uRange:R1#@");
  ASSERT_TRUE(gateway.waitFor("#@"));
  std::string reply = gateway.text();
  EXPECT_EQ(tagValue(reply, "mark"), login.mark);  // not a new login: no forced logout
  std::string record = reply.substr(reply.find("#markserver:") + 12);
  // The only record is the trade server: type 3, local host, the run's trade port and range R1,
  // followed by the reply's end mark.
  EXPECT_EQ(record, "TRADE|T1|trade|127.0.0.1|" + std::to_string(run.ports.trade) + "|0|3|0|0|R1#@");
  // The fallback reply splits into at least seven "#" pieces before the "@".
  EXPECT_GE(split(reply.substr(reply.find('@') + 1), '#').size(), 7u);
}

TEST_F(SandboxLogin, FallbackForAMarketNameFollowsTheServerThatRefused) {
  Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
  // The admin command makes the CL depth server refuse demo's re-login, so that the fallback below
  // has a refusal to follow.
  ASSERT_EQ(run.sandbox.admin("refuse-relogin depth:CL demo"), "ok");
  WireClient depth(run.ports.depth.at("CL"));
  depth.send(reloginText("demo", "demo123", login));
  ASSERT_TRUE(depth.waitFor("#@"));
  ASSERT_EQ(depth.frames().at(0), "loginresult@status:-1#@");

  auto fallback = [&] {
    WireClient gateway(run.ports.gateway);
    gateway.send("login@uName:demo#uPwd:" + loginDigest("demo", "demo123") + "#uContract:CL#@");
    EXPECT_TRUE(gateway.waitFor("#@"));
    return split(gateway.text().substr(gateway.text().find("#markserver:") + 12), '|');
  };
  // The first fallback after the refusal names the refusing server itself: type 2, at the CL depth
  // port.
  auto first = fallback();
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first[6], "2");
  EXPECT_EQ(first[4], std::to_string(run.ports.depth.at("CL")));
  EXPECT_EQ(fallback()[6], "1");  // nothing refused since: the market data server
}

TEST_F(SandboxLogin, GarbageAndHalfRequestsDoNotDisturbTheGateway) {
  WireClient noisy(run.ports.gateway);
  // Oversized, truncated and malformed input all goes down one connection, while the login below
  // runs on another.
  noisy.sendRaw(std::string(200000, 'x'));
  noisy.sendRaw("login@uName:demo#uPwd:");  // half a request, then garbage
  noisy.sendRaw(std::string(5000, '#'));
  noisy.sendRaw("\xff\xfe@@##^^99999~~");

  Login other = gatewayLogin(run.ports.gateway, "demo", "demo123");
  EXPECT_EQ(other.reply.rfind("loginresult@status:1#", 0), 0u);

  // A request that arrives in pieces is answered once it is complete.
  WireClient slow(run.ports.gateway);
  // The request is sent in 7-byte pieces with a pump after each, so the gateway gets it over many
  // reads and may answer only once all of them are in.
  std::string request = gbk("login@uName:张三#uPwd:" + loginDigest("张三", "demo123") + "#@");
  for (std::size_t at = 0; at < request.size(); at += 7) {
    slow.sendRaw(request.substr(at, 7));
    slow.pump(2ms);
  }
  // "&#@" ends a successful reply with records, so a login counts only when answered in full.
  EXPECT_TRUE(slow.waitFor("&#@"));
}

}  // namespace
}  // namespace velmora::testing::wire
