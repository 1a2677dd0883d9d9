// The operator's side of the sandbox: the customer list on the proxy query
// server, customers' order reports on the operator's trade connection, and
// the operator's own orders on the proxy trade server.
#include <gtest/gtest.h>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/customer_order_decoder.h"
#include "client/gateway/message_cutter.h"
#include "tests/integration/test_sandbox_wire.h"
#include "tests/support/decoder_steps_text.h"

namespace velmora::testing::wire {
namespace {

// SetUp fixes the GCQ6 price before the operator logs in, then opens the operator's trade
// connection. Customers' order reports arrive on that connection in every test.
class SandboxOperator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.started);
    run.sandbox.admin("price GCQ6 1300.0");
    login = gatewayLogin(run.ports.gateway, "operator", "operator123");
    trade = assigned(run.ports.trade, "operator", "operator123", login);
  }
  SandboxRun run;
  Login login;
  std::unique_ptr<WireClient> trade;
};

TEST_F(SandboxOperator, CustomerListHasNineFieldsAnItem) {
  auto proxyQuery = assigned(run.ports.proxyQuery, "operator", "operator123", login);
  proxyQuery->send("queryallclient@");
  ASSERT_TRUE(proxyQuery->waitFor("]#@"));
  std::string reply = proxyQuery->text();
  ASSERT_TRUE(reply.starts_with("ClientResult@[")) << reply;
  std::vector<std::string> names;
  std::size_t at = 0;
  // Each bracket item is split at "#". Fields 0 and 1 are the account and its name, and each
  // search resumes from the closing bracket.
  while ((at = reply.find('[', at)) != std::string::npos) {
    std::size_t end = reply.find(']', at);
    auto fields = split(reply.substr(at + 1, end - at - 1), '#');
    EXPECT_EQ(fields.size(), 9u);
    names.push_back(fields[0] + "/" + fields[1]);
    at = end;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"demo/演示客户", "张三/张三", "李四/李四", "王五/王五"}));

  // A customer asking gets an empty list.
  Login customer = gatewayLogin(run.ports.gateway, "demo", "demo123");
  auto query = assigned(run.ports.query, "demo", "demo123", customer);
  query->send("queryallclient@");
  ASSERT_TRUE(query->waitFor("#@"));
  // "ClientResult@#@" is the empty list: the same reply with no items.
  EXPECT_EQ(query->frames().at(0), "ClientResult@#@");
}

TEST_F(SandboxOperator, CustomerOrdersAreReportedWithClientNameAndAllTags) {
  Login customer = gatewayLogin(run.ports.gateway, "张三", "demo123");
  auto customerTrade = assigned(run.ports.trade, "张三", "demo123", customer);
  // The fields are code, empty price, quantity 2, side S, type M and cid 4242. The report shows
  // them as qy:2, an:SELL, ty:MKT and cid:4242.
  customerTrade->send("neworder@GCQ6||2|S|M|4242|");
  ASSERT_TRUE(trade->waitFor("st:Filled"));
  // The operator sees the three states Received, Submitted and Filled, in that order.
  auto reports = orderInfos(trade->text());
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(tagValue(reports[0], "st"), "Received");
  EXPECT_EQ(tagValue(reports[1], "st"), "Submitted");
  std::string filled = reports[2];
  EXPECT_TRUE(filled.starts_with("OrderInfo@clientname:张三#cid:4242#fnum:2#mg:5.00#oid:")) << filled;
  // ps is 2599.8 for the two lots sold, 1299.9 apiece, just under the 1300.0 set in SetUp.
  EXPECT_NE(filled.find("#ps:2599.8#st:Filled#ty:MKT#an:SELL#ot:"), std::string::npos) << filled;
  EXPECT_TRUE(filled.ends_with("#cn:GCQ6#qy:2#op:0.0")) << filled;
  // Every tag of the report is one of the customer-order tags.
  auto parts = split(filled.substr(filled.find('@') + 1), '#');
  EXPECT_EQ(parts.size(), 13u);
  // The customer's own reports carry no client name.
  EXPECT_EQ(customerTrade->text().find("clientname"), std::string::npos);
}

// Codes a customer could send with a client of its own: echoed to the
// operator, none may log the operator's client out or hide a report.
TEST_F(SandboxOperator, ACustomersCodeNeverSteersTheOperatorsClient) {
  Login customer = gatewayLogin(run.ports.gateway, "张三", "demo123");
  auto customerTrade = assigned(run.ports.trade, "张三", "demo123", customer);
  // The first three codes look like reply names or frame marks, and each of them ends Inactive.
  // Only GCQ6 is a real contract.
  customerTrade->send("neworder@SameLogin||1|B|M|1|");
  customerTrade->send("neworder@PositionResult||1|B|M|2|");
  customerTrade->send("neworder@Q^^1500~~R||1|B|M|3|");
  customerTrade->send("neworder@GCQ6||1|B|M|4|");
  // The operator's connection waits for the real order's fill, then pumps a little longer to
  // collect any messages still on their way.
  ASSERT_TRUE(trade->waitFor("cid:4#fnum:1"));
  trade->pump(50ms);

  gateway::MessageCutter cutter;
  std::vector<std::string> seen;
  // The raw reads go through a MessageCutter, so a message split across reads is decoded once,
  // whole. Each message is converted from GBK and decoded as if logged in. Every step must be a
  // Delivery, so no logout or other step may come out of a customer's code.
  for (const std::string& read : trade->reads()) {
    cutter.feed(read, [&](std::string_view m) {
      auto steps = gateway::decodeCustomerOrderMessage(platform::text::gbkToUtf8Lossy(m), gateway::kLoggedIn);
      for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto* delivery = std::get_if<gateway::Delivery>(&steps[i]);
        ASSERT_NE(delivery, nullptr) << describe(steps)[i];
        const auto& row = payload<gateway::UserOrderRow>(steps, i);
        seen.push_back(row.cid + " " + row.cn + " " + row.st);
      }
    });
  }
  // The third code comes back as "Q1500R", with its "^^" and "~~" gone.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 SameLogin Received", "1 SameLogin Inactive", "2 PositionResult Received",
                                            "2 PositionResult Inactive", "3 Q1500R Received", "3 Q1500R Inactive",
                                            "4 GCQ6 Received", "4 GCQ6 Submitted", "4 GCQ6 Filled"}));
}

TEST_F(SandboxOperator, OperatorOrdersAreAnsweredOnTheProxyTradeConnection) {
  auto proxyTrade = assigned(run.ports.proxyTrade, "operator", "operator123", login);
  // The limit buy at 1290.0 sits below the 1300.0 price and stays Submitted with nothing filled.
  // Its reports carry no client name, and the operator's trade connection stays quiet.
  proxyTrade->send("neworder@GCQ6|1290.0|1|B|L|777|");
  ASSERT_TRUE(proxyTrade->waitFor("cid:777#fnum:0#mg:0.00#oid:"));
  ASSERT_TRUE(proxyTrade->waitFor("st:Submitted"));
  EXPECT_EQ(proxyTrade->text().find("clientname"), std::string::npos);
  EXPECT_TRUE(trade->silentFor(50ms));
}

TEST(SandboxSimulatedCustomers, TheirOrdersReachTheOperator) {
  SandboxRun run("", 20, 20);
  Login login = gatewayLogin(run.ports.gateway, "operator", "operator123");
  auto trade = assigned(run.ports.trade, "operator", "operator123", login);
  // Simulated customers place orders on their own, so the test waits until one of them reports a
  // fill to the operator.
  ASSERT_TRUE(eventually([&] {
    trade->pump(5ms);
    for (const auto& info : orderInfos(trade->text())) {
      std::string who = tagValue(info, "clientname");
      if ((who == "李四" || who == "王五") && tagValue(info, "st") == "Filled") return true;
    }
    return false;
  }));
}

TEST(SandboxSimulatedCustomers, ExtraCustomersAreListedAndTheirOrdersCountedByOrigin) {
  SandboxRun run("", 20, 10, 3);
  Login login = gatewayLogin(run.ports.gateway, "operator", "operator123");
  auto proxyQuery = assigned(run.ports.proxyQuery, "operator", "operator123", login);
  proxyQuery->send("queryallclient@");
  ASSERT_TRUE(proxyQuery->waitFor("]#@"));
  // The list holds sim001 and sim003 with their names but not sim004.
  for (const char* name : {"[sim001#模拟sim001#", "[sim003#模拟sim003#"}) {
    EXPECT_NE(proxyQuery->text().find(name), std::string::npos) << name;
  }
  EXPECT_EQ(proxyQuery->text().find("[sim004#"), std::string::npos);

  auto proxyTrade = assigned(run.ports.proxyTrade, "operator", "operator123", login);
  proxyTrade->send("neworder@GCQ6||1|B|M|5150|");
  ASSERT_TRUE(proxyTrade->waitFor("st:Filled"));
  // The admin "orders" command answers "ok" followed by a JSON list, filtered by account and
  // origin.
  std::string own = run.sandbox.admin("orders operator proxytrade");
  EXPECT_TRUE(own.starts_with("ok [{\"id\":")) << own;
  EXPECT_NE(own.find("\"origin\":\"proxytrade\",\"cid\":\"5150\",\"code\":\"GCQ6\",\"side\":\"B\",\"type\":\"M\","
                     "\"qty\":1,\"filled\":1,\"state\":\"Filled\""),
            std::string::npos)
      << own;
  // Simulated orders come over time, so the test waits for the first one.
  ASSERT_TRUE(eventually(
      [&] { return run.sandbox.admin("orders * simulated").find("\"account\":\"sim00") != std::string::npos; }));
  // The "simulated" filter leaves out the operator's proxy trade order. An unknown account gives
  // an empty list and an unknown origin an error.
  EXPECT_EQ(run.sandbox.admin("orders * simulated").find("\"origin\":\"proxytrade\""), std::string::npos);
  EXPECT_EQ(run.sandbox.admin("orders nobody"), "ok []");
  EXPECT_EQ(run.sandbox.admin("orders * robots"), "error unknown origin robots");
}

}  // namespace
}  // namespace velmora::testing::wire
