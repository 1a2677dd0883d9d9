// The replenishment console driven through the headless client as the
// operator, against the sandbox and its simulated customers: the customer
// list, a strategy and a binding, running, the customers' orders, and what
// a restart keeps.
#include <gtest/gtest.h>

#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/cli_test_timings.h"
#include "tests/support/eventually.h"
#include "tests/support/line_streams.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using velmora::testing::eventually;

namespace {

// One run of the client as the operator; quits when it goes.
class OperatorClient {
 public:
  // The password is queued before the thread starts, so --password-stdin reads it as the first
  // line.
  OperatorClient(const velmora::testing::TempDir& root, int gatewayPort) {
    m_in.push("operator123");
    std::vector<std::string> args{"--root", root.path(), "--server",        "127.0.0.1:" + std::to_string(gatewayPort),
                                  "--user", "operator",  "--password-stdin"};
    // args is captured by copy because the constructor's vector ends with the call. The exit
    // status is not kept.
    m_thread = std::thread([this, args] {
      velmora::cli::runCli(args, m_in.stream(), m_out.stream(), m_err.stream(), velmora::testing::cliTestTimings());
    });
  }
  // quit is queued and the feed closed before the join, so leaving a scope stops the client. The
  // first test relies on this to start a second run on the same root.
  ~OperatorClient() {
    m_in.push("quit");
    m_in.close();
    m_thread.join();
  }

  void command(const std::string& line) { m_in.push(line); }
  bool saw(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return eventually([&] { return m_out.contains(text); }, timeout);
  }
  // True once a single line holds every part, in any order. Parts spread across different lines do
  // not count.
  bool sawLineWith(const std::vector<std::string>& parts, std::chrono::milliseconds timeout = 10s) {
    return eventually(
        [&] {
          for (const auto& line : m_out.lines()) {
            if (std::all_of(parts.begin(), parts.end(),
                            [&](const auto& p) { return line.find(p) != std::string::npos; })) {
              return true;
            }
          }
          return false;
        },
        timeout);
  }
  int count(const std::string& text) {
    int n = 0;
    for (const auto& line : m_out.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  velmora::testing::LineFeed m_in;
  velmora::testing::LineSink m_out;
  velmora::testing::LineSink m_err;
  std::thread m_thread;
};

class ConsoleAgainstSandbox : public ::testing::Test {
 protected:
  // The sandbox starts first and the install root is prepared after it. Each test then runs one or
  // more OperatorClient runs against this root.
  void SetUp() override {
    auto options = velmora::testing::ephemeralSandboxOptions(11, 200);
    options.simIntervalMs = 150;
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    velmora::testing::prepareInstallRoot(m_root);
    m_root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n");
  }
  void TearDown() override { m_sandbox.stop(); }

  velmora::sandbox::Sandbox m_sandbox;
  velmora::testing::TempDir m_root;
};

TEST_F(ConsoleAgainstSandbox, BoundCustomersOrdersArriveAndARestartKeepsStrategiesAndBindings) {
  {
    OperatorClient client(m_root, m_sandbox.ports().gateway);
    ASSERT_TRUE(client.saw(R"({"console":{"running":0,"label":"未运行"}})"));
    // Refused with a box until the proxy query connection has logged in.
    ASSERT_TRUE(eventually([&] {
      client.command("customers refresh");
      return client.saw(R"({"cmd":"customers","result":0})", 300ms);
    }));
    ASSERT_TRUE(client.saw(R"({"account":"李四","nickname":"李四","strategyId":-1,"strategy":"无策略"})"));

    // The boards a strategy names come with the contract lists.
    ASSERT_TRUE(eventually([&] { return client.count(R"({"msg":11109,)") == 5; }));
    // The first add gives "-" for points and is refused with a box. The retry gives 3 and gets id
    // 0, and the next add gets id 1, so the refused add used up no id.
    client.command("strategy add 跟单 2 反向 限价 - 原油,黄金");
    EXPECT_TRUE(client.saw(R"({"box":"点数不能为空！")"));
    client.command("strategy add 跟单 2 反向 限价 3 黄金,原油");
    ASSERT_TRUE(client.saw(R"({"cmd":"strategy","result":0,"id":0})"));
    client.command("strategy add 临时 1 同向 市价 - 白银");
    ASSERT_TRUE(client.saw(R"({"cmd":"strategy","result":0,"id":1})"));
    // bind takes a customer account and a strategy id. A customer line shows that id and the
    // strategy's name, or -1 with 无策略 when unbound.
    client.command("bind 王五 1");
    client.command("bind 李四 0");
    ASSERT_TRUE(client.saw(R"({"account":"李四","nickname":"李四","strategyId":0,"strategy":"跟单"})"));
    client.command("strategy del 1");
    ASSERT_TRUE(client.saw(R"({"cmd":"strategy","result":0,"id":1})"));
    // Deleting the strategy unbinds its customers.
    EXPECT_TRUE(client.saw(R"({"account":"王五","nickname":"王五","strategyId":-1,"strategy":"无策略"}])"));
    client.command("strategies");
    // The listing gives the types as 原油 then 黄金, not in the order the add named them.
    EXPECT_TRUE(client.saw(R"({"strategies":[{"id":0,"name":"跟单","multiple":"2","direction":"反向",)"
                           R"("priceType":"限价","points":"3","types":["原油","黄金"]}]})"));

    // Stopped: the customers' orders are not listed.
    EXPECT_TRUE(client.saw(R"({"msg":11115,"clientname":"李四")"));
    // No customerOrder line may appear before console start, even after a customer's 11115 line
    // has been seen.
    EXPECT_EQ(client.count(R"({"customerOrder":)"), 0);
    client.command("console start");
    ASSERT_TRUE(client.saw(R"({"cmd":"console","result":0,"running":"1"})"));
    // Changing a binding while the console runs is refused with an error line, and the binding
    // made earlier stays.
    client.command("bind 李四 -1");
    EXPECT_TRUE(client.saw(R"x({"error":"stop the console first (console stop)"})x"));
    EXPECT_TRUE(client.sawLineWith({R"({"customerOrder":)", R"("clientName":"李四")", R"("st":"已成交")"}));
    EXPECT_TRUE(client.sawLineWith({R"({"customerOrder":)", R"("clientName":"王五")", R"("st":"已成交")"}));
    client.command("console stop");
    ASSERT_TRUE(client.saw(R"({"cmd":"console","result":0,"running":"0"})"));
  }
  // A second run on the same root after the first has quit. Customers, strategies and bindings
  // must come back without being entered again.
  OperatorClient again(m_root, m_sandbox.ports().gateway);
  ASSERT_TRUE(again.saw(R"({"console":{"running":0,"label":"未运行"}})"));
  again.command("customers");
  EXPECT_TRUE(again.saw(R"({"account":"李四","nickname":"李四","strategyId":0,"strategy":"跟单"})"));
  again.command("strategies");
  EXPECT_TRUE(again.saw(R"({"strategies":[{"id":0,"name":"跟单",)"));
  // The filled customer orders were kept for the history.
  again.command("history 2000-01-01 2100-01-01");
  EXPECT_TRUE(again.sawLineWith({R"({"history":)", "李四"}));
}

TEST_F(ConsoleAgainstSandbox, CustomerReportsMadeWhileTheOperatorsTradeConnectionWasDownReachTheConsole) {
  // The simulation is off during login, so no customer report comes before the console runs.
  ASSERT_EQ(m_sandbox.admin("sim off"), "ok");
  OperatorClient client(m_root, m_sandbox.ports().gateway);
  ASSERT_TRUE(client.saw(R"({"console":{"running":0,"label":"未运行"}})"));
  ASSERT_TRUE(client.saw(R"({"msg":11102,"role":5,"state":1})"));
  client.command("console start");
  ASSERT_TRUE(client.saw(R"({"cmd":"console","result":0,"running":"1"})"));
  // Waits until the sandbox lists the operator's proxy query session before the simulation starts.
  ASSERT_TRUE(eventually([&] { return m_sandbox.admin("sessions").find("proxyquery:operator") != std::string::npos; }));

  ASSERT_EQ(m_sandbox.admin("sim on"), "ok");
  // Half a second of simulated activity while the trade connection is still up.
  std::this_thread::sleep_for(500ms);
  // The customer reports go to the operator's trade connection: while it is
  // down (its re-login refused, so through the gateway) they are lost.
  ASSERT_EQ(m_sandbox.admin("refuse-relogin trade operator"), "ok");
  // rfind("ok", 0) == 0 accepts any answer that starts with ok.
  ASSERT_EQ(m_sandbox.admin("drop trade operator").rfind("ok", 0), 0u);
  ASSERT_TRUE(client.saw(R"({"msg":11102,"role":5,"state":-1})"));
  // Two up-state lines for role 5: the first from the start, the second after the reconnect
  // through the gateway.
  ASSERT_TRUE(eventually([&] { return client.count(R"({"msg":11102,"role":5,"state":1})") == 2; }, 15s));
  // 300 ms more activity after the reconnect, then the simulation stops, so the sandbox's order
  // list is final before it is read.
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(m_sandbox.admin("sim off"), "ok");

  // Every customer order the sandbox has reached the console's list, with its last state.
  std::string orders = m_sandbox.admin("orders * simulated");
  std::vector<std::pair<std::string, std::string>> expected;  // oid, state
  // Parses the admin text by hand. Each {"id": starts an order, the id runs to the next comma, and
  // the state is the quoted text after the next "state":". For {"id":17,...,"state":"Filled"} this
  // gives the pair (17, Filled).
  for (std::size_t at = orders.find("{\"id\":"); at != std::string::npos; at = orders.find("{\"id\":", at + 1)) {
    std::string id = orders.substr(at + 6, orders.find(',', at) - at - 6);
    auto state = orders.find("\"state\":\"", at) + 9;
    expected.emplace_back(id, orders.substr(state, orders.find('"', state) - state));
  }
  // More than three orders, so the run produced reports across the drop.
  ASSERT_GT(expected.size(), 3u) << orders;
  for (const auto& [id, state] : expected) {
    // Every order id must appear in some customerOrder line within 5 s. The expected state is
    // printed only on failure.
    EXPECT_TRUE(client.sawLineWith({R"({"customerOrder":)", "\"oid\":\"" + id + "\""}, 5s)) << id << " " << state;
  }
}

}  // namespace
