// The headless client end to end against the sandbox brokerage: login,
// connections and their states, the start-up poll, reconnection, the
// fallback re-login, forced logout, quote-only login and shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "client/gateway/login_digest.h"
#include "client/store/db_order.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/cli_test_timings.h"
#include "tests/support/eventually.h"
#include "tests/support/line_streams.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using velmora::testing::eventually;
using velmora::testing::LineFeed;
using velmora::testing::LineSink;
using velmora::testing::TempDir;

namespace {

// A sandbox on ephemeral ports, an install root whose Config.ini points the
// quote-only entry at it, and the client running on its own thread.
class CliAgainstSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::sandbox::Options options = velmora::testing::ephemeralSandboxOptions(7, 50);
    options.forcedOutCloseMs = 200;
    // The trading calendar the time-share chart asks.
    options.httpPort = 0;
    options.servicePassphrase = "kfd~toqu~zet";
    std::string error;
    // A fatal assertion in SetUp skips the test body, but TearDown still runs; with no client
    // started, it only stops the sandbox.
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    velmora::testing::prepareInstallRoot(m_root);
    // The gateway port is known only once the sandbox is up, so Config.ini is written here. Tests
    // that need other settings overwrite this file before starting the client.
    m_root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) +
                                       "\n[login]\nQuoteOnlyServer=127.0.0.1:" +
                                       std::to_string(m_sandbox.ports().gateway) + ":QX27PLWNTA4K\n");
  }

  // Quit is sent only while the client thread still runs. Pushing "quit" and closing the feed lets
  // the command loop end, so the join returns even after a failed ASSERT mid-test. The sandbox
  // stops only after the client thread has ended.
  void TearDown() override {
    if (m_client.joinable()) {
      m_in.push("quit");
      m_in.close();
      m_client.join();
    }
    m_sandbox.stop();
  }

  void start(std::vector<std::string> args) {
    // args is captured by value, so the thread owns its copy. runCli's return value lands in
    // m_exit, which is read only after a join.
    m_client = std::thread([this, args] {
      m_exit =
          velmora::cli::runCli(args, m_in.stream(), m_out.stream(), m_err.stream(), velmora::testing::cliTestTimings());
    });
  }

  void startCustomer(const std::string& user = "demo", const std::string& password = "demo123") {
    // The password is queued before the thread starts, so it is already waiting on the feed when
    // --password-stdin reads it.
    m_in.push(password);
    start({"--root", m_root.path(), "--server", "127.0.0.1:" + std::to_string(m_sandbox.ports().gateway), "--user",
           user, "--password-stdin"});
  }

  bool sawLine(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    // Matches a substring of any output line, polling until it appears or the timeout (10 s by
    // default) passes.
    return eventually([&] { return m_out.contains(text); }, timeout);
  }
  bool sawStderr(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return eventually([&] { return m_err.contains(text); }, timeout);
  }
  // Index of the first output line holding `text`, or -1.
  int firstLine(const std::string& text) {
    // A single snapshot of the lines is searched, so lines printed during the scan are not seen.
    auto lines = m_out.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  int countLines(const std::string& text) {
    int n = 0;
    // A line counts once even if it holds the text twice.
    for (const auto& line : m_out.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  void quitAndWait() {
    m_in.push("quit");
    m_in.close();
    // After this join m_client is no longer joinable, so TearDown does not send a second quit.
    m_client.join();
  }

  velmora::sandbox::Sandbox m_sandbox;
  TempDir m_root;
  LineFeed m_in;
  LineSink m_out;
  LineSink m_err;
  std::thread m_client;
  // Stays -1 until runCli returns; tests read it only after joining.
  int m_exit = -1;
};

// The lines the tests take as the trade (role 3) and query (role 4) connections being logged in.
// Other tests wait for state -1 after a drop, 2 after a forced logout and -2 in quote-only mode.
constexpr const char* kTradeUp = R"({"msg":11102,"role":3,"state":1})";
constexpr const char* kQueryUp = R"({"msg":11102,"role":4,"state":1})";

}  // namespace

TEST_F(CliAgainstSandbox, LoginConnectsEveryServerAndPollsSummaryPositionsOrdersInOrder) {
  startCustomer();
  ASSERT_TRUE(sawLine(R"({"event":"login","result":1,"text":"登录成功!"})"));
  ASSERT_TRUE(sawLine(kTradeUp));
  ASSERT_TRUE(sawLine(kQueryUp));
  // The orders reply comes last in the start-up poll, so once it is seen all three replies are in
  // the output before the indexes are read.
  ASSERT_TRUE(sawLine(R"("msg":11095)"));
  // The start-up poll: summary, then positions, then the working orders.
  int summary = firstLine(R"({"msg":11077,)");
  int positions = firstLine(R"({"msg":11076,)");
  int orders = firstLine(R"({"msg":11095,)");
  // firstLine gives -1 when a line is missing. summary >= 0, summary < positions and positions <
  // orders together prove all three are present and in order. For example, lines at 4, 6 and 9
  // pass; a missing positions line (-1) fails the second check.
  EXPECT_GE(summary, 0);
  EXPECT_LT(summary, positions);
  EXPECT_LT(positions, orders);
  // Every market data server sends its contract list and quotes move.
  EXPECT_TRUE(eventually([&] { return countLines(R"({"msg":11109,)") == 5; }));
  EXPECT_TRUE(sawLine(R"({"msg":11108,)"));
  // Status texts in the order the connections came up.
  auto err = m_err.lines();
  // Returns the index of an exact match in stderr, or err.size() when the line never came. A
  // missing "connecting" line therefore compares at the end and fails the EXPECT_LT.
  auto at = [&](const std::string& t) { return std::find(err.begin(), err.end(), t) - err.begin(); };
  EXPECT_LT(at("status 1: 交易服务器：正在连接"), at("status 1: 交易服务器：连接成功"));
  EXPECT_LT(at("status 2: 查询服务器：正在连接"), at("status 2: 查询服务器：连接成功"));
  quitAndWait();
  // A client that quits after a normal session exits with 0.
  EXPECT_EQ(m_exit, 0);
}

TEST_F(CliAgainstSandbox, OrdersGoThroughTheirStatesAndCommandsAreAnswered) {
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  // Fields follow the usage text: code, price, quantity, side, type. This is a market buy of 2
  // with price 0.
  m_in.push("order CLN6 0 2 B M");
  ASSERT_TRUE(sawLine(R"({"cmd":"order","result":0,"cid":")"));
  ASSERT_TRUE(sawLine(R"("st":"Filled")"));
  EXPECT_TRUE(sawLine(R"({"msg":11103,"code":"CLN6")"));
  // The Received state is printed before the Filled state for the same order.
  EXPECT_LT(firstLine(R"("st":"Received")"), firstLine(R"("st":"Filled")"));

  // A limit order far below the market stays working until cancelled.
  m_in.push("order CLN6 1.00 1 B L");
  // One Submitted line comes from the market order, the second from the limit order. Waiting for
  // two makes sure the limit order's line exists.
  ASSERT_TRUE(eventually([&] { return countLines(R"("st":"Submitted")") == 2; }));
  std::string line;
  for (const auto& l : m_out.lines()) {
    if (l.find(R"("st":"Submitted")") != std::string::npos) line = l;  // the limit order's
  }
  // 7 is the length of "oid":" (quote, three letters, quote, colon, quote), so oidAt is the first
  // character of the id.
  auto oidAt = line.find(R"("oid":")") + 7;
  // The id runs up to the next double quote.
  std::string oid = line.substr(oidAt, line.find('"', oidAt) - oidAt);
  m_in.push("cancel " + oid);
  EXPECT_TRUE(sawLine(R"({"msg":11093,)"));
  EXPECT_TRUE(sawLine(R"("st":"Cancelled")"));

  // All three commands are queued at once. The checks below search the whole output, so the order
  // of the answers does not matter.
  m_in.push("orders 4 1");
  m_in.push("order CLN6 1 1 X M");
  m_in.push("frobnicate");
  EXPECT_TRUE(sawLine(R"({"cmd":"orders","result":-3})"));
  EXPECT_TRUE(sawLine(R"x({"error":"usage: order CODE PRICE QTY SIDE TYPE (SIDE B or S)"})x"));
  EXPECT_TRUE(sawLine(R"({"error":"unknown command frobnicate"})"));
  quitAndWait();
}

TEST_F(CliAgainstSandbox, KilledTradeSocketReconnectsAndLogsInAgain) {
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  // rfind with position 0 is a starts-with test on the admin answer.
  EXPECT_EQ(m_sandbox.admin("drop trade demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(sawStderr("status 1: 交易服务器：正在重连"));
  ASSERT_TRUE(sawLine(R"({"msg":11102,"role":3,"state":-1})"));
  // A second trade-up line means the client logged in again after the drop.
  EXPECT_TRUE(eventually([&] { return countLines(kTradeUp) == 2; }));
  EXPECT_TRUE(sawStderr("status 1: 交易服务器：连接成功"));
}

TEST_F(CliAgainstSandbox, ConnectionsCommandShowsStateConnectTimeAndTheReconnect) {
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  // The reader reports the re-login as soon as the reply arrives; the
  // connection thread sees it on its next login step. A drop before that
  // takes the fallback path (one more connect), which is not this case.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(m_sandbox.admin("drop trade demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(eventually([&] { return countLines(kTradeUp) == 2; }));
  m_in.push("connections");
  ASSERT_TRUE(sawLine(R"({"cmd":"connections","result":0,)"));
  // The sawLine above guarantees firstLine finds the reply here, so the index is never -1.
  std::string line = m_out.lines()[static_cast<std::size_t>(firstLine(R"({"cmd":"connections")"))];
  // The trade connection: up again, reconnected once, with a measured connect.
  auto trade = line.find(R"("role":"TRADE")");
  ASSERT_NE(trade, std::string::npos) << line;
  // The trade row is cut at the first closing brace, which assumes the row holds no nested object.
  std::string row = line.substr(trade, line.find('}', trade) - trade);
  EXPECT_NE(row.find(R"("state":"已连接")"), std::string::npos) << row;
  EXPECT_NE(row.find(R"("name":"交易")"), std::string::npos) << row;
  // One drop above gives exactly one reconnect.
  EXPECT_NE(row.find(R"("reconnects":1)"), std::string::npos) << row;
  // Market feeds are named by their market; a depth feed no chart asked for is idle.
  EXPECT_NE(line.find(R"("role":"CL","name":"原油行情")"), std::string::npos) << line;
  auto depth = line.find(R"("name":"原油五档")");
  ASSERT_NE(depth, std::string::npos) << line;
  EXPECT_NE(line.substr(depth, line.find('}', depth) - depth).find(R"("state":"空闲")"), std::string::npos) << line;
  EXPECT_EQ(row.find(R"("connectMs":null)"), std::string::npos) << row;
  // No Horavel in this installation: the offset was never measured.
  EXPECT_NE(line.find(R"("clock":{"measured":false,"offset":0)"), std::string::npos) << line;
}

TEST_F(CliAgainstSandbox, UpdateCheckCommandWithoutAnAddressSaysTheServerFailed) {
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  m_in.push("update-check");
  // Config.ini names no update address, yet the command still answers with result 0 and the
  // failure text.
  EXPECT_TRUE(sawLine(R"({"cmd":"update-check","result":0,"text":"更新服务器连接失败！","enabled":"1"})"));
}

TEST_F(CliAgainstSandbox, HelpTextsArePrintedAndLogoutEndsTheSessionInOrder) {
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  m_in.push("about");
  ASSERT_TRUE(sawLine(R"({"cmd":"about","result":0,"version":")"));
  std::string about = m_out.lines()[static_cast<std::size_t>(firstLine(R"({"cmd":"about")"))];
  for (const char* library :
       {"Qt 6", "SQLCipher", "OpenSSL", "libcurl", "jansson", "gSOAP", "Asio", "CLI11", "spdlog"}) {
    EXPECT_NE(about.find(std::string(R"({"name":")") + library + "\""), std::string::npos)
        << library << " in " << about;
  }
  m_in.push("guide");
  ASSERT_TRUE(sawLine(R"({"cmd":"guide","result":0,"text":"# Velmora 使用指南)"));
  m_in.push("logout");
  ASSERT_TRUE(sawLine(R"({"cmd":"logout","result":0})"));
  // No "quit" is pushed: after logout, closing the feed is enough for the thread to end with exit
  // code 0.
  m_in.close();
  m_client.join();
  EXPECT_EQ(m_exit, 0);
}

TEST_F(CliAgainstSandbox, RefusedReloginFallsBackToTheGatewayAndReconnects) {
  startCustomer();
  ASSERT_TRUE(sawLine(kQueryUp));
  // The refusal is armed before the drop, so the re-login after the reconnect is the one refused.
  EXPECT_EQ(m_sandbox.admin("refuse-relogin query demo").rfind("ok", 0), 0u);
  EXPECT_EQ(m_sandbox.admin("drop query demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(sawLine(R"({"msg":11102,"role":4,"state":-1})"));
  // The refused re-login sends the connection to the gateway ("uContract:QUERY"),
  // which assigns the query server again; the next re-login is accepted.
  EXPECT_TRUE(eventually([&] { return countLines(kQueryUp) == 2; }, 15s));
}

TEST_F(CliAgainstSandbox, RefusedDepthReloginRecoversWithoutTheOutdatedClientNotice) {
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  ASSERT_TRUE(sawLine(R"("code":"CLN6")"));
  m_in.push("chart CLN6");
  m_in.push("depth on");
  ASSERT_TRUE(eventually([&] { return m_sandbox.admin("sessions").find("depth:CL:demo") != std::string::npos; }));
  // The answer must be exactly "ok", not just start with it.
  EXPECT_EQ(m_sandbox.admin("refuse-relogin depth:CL demo"), "ok");
  EXPECT_EQ(m_sandbox.admin("drop depth:CL demo").rfind("ok", 0), 0u);
  // Waits for the depth session to vanish first. Otherwise the wait below could pass on the
  // session that existed before the drop.
  ASSERT_TRUE(eventually([&] { return m_sandbox.admin("sessions").find("depth:CL:demo") == std::string::npos; }));
  // The refused re-login goes to the gateway and comes back; nothing else is stopped.
  EXPECT_TRUE(eventually([&] { return m_sandbox.admin("sessions").find("depth:CL:demo") != std::string::npos; }, 15s))
      << m_sandbox.admin("sessions") << "\n"
      << ::testing::PrintToString(m_err.lines());
  EXPECT_FALSE(m_out.contains("发现新版本"));
  // Neither the trade nor the query connection went through a reconnect while the depth feed
  // recovered.
  EXPECT_EQ(countLines(R"({"msg":11102,"role":3,"state":-1})"), 0);
  EXPECT_EQ(countLines(R"({"msg":11102,"role":4,"state":-1})"), 0);
  // The outdated-client notice itself still stops everything.
  EXPECT_EQ(m_sandbox.admin("status2 depth:CL demo").rfind("ok", 0), 0u);
  EXPECT_TRUE(sawLine("发现新版本"));
}

TEST_F(CliAgainstSandbox, SameLoginForcesTheAccountOutWithoutReconnecting) {
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  ASSERT_TRUE(sawLine(kQueryUp));
  EXPECT_EQ(m_sandbox.admin("samelogin demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(sawLine(R"({"msg":11102,"role":3,"state":2})"));
  ASSERT_TRUE(sawLine(R"({"msg":11102,"role":4,"state":2})"));
  EXPECT_TRUE(sawStderr("status 1: 交易服务器：强制退出"));
  EXPECT_TRUE(sawStderr("status 2: 查询服务器：强制退出"));
  // Nothing reconnects them.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(countLines(kTradeUp), 1);
  EXPECT_EQ(countLines(R"({"msg":11102,"role":3,"state":-1})"), 0);
}

TEST_F(CliAgainstSandbox, QuoteOnlyLoginOpensOnlyMarketConnections) {
  // No user or password is given; the login goes to the QuoteOnlyServer entry written in SetUp.
  start({"--root", m_root.path(), "--quote-only"});
  ASSERT_TRUE(sawLine(R"({"event":"login","result":1)")) << ::testing::PrintToString(m_err.lines());
  EXPECT_TRUE(sawLine(R"({"msg":11102,"role":3,"state":-2})"));
  EXPECT_TRUE(sawLine(R"({"msg":11102,"role":4,"state":-2})"));
  EXPECT_TRUE(sawStderr("status 1: 未开户"));
  EXPECT_TRUE(sawLine(R"({"msg":11108,)"));
  m_in.push("positions");
  // Without a trade connection the positions command answers -4.
  EXPECT_TRUE(sawLine(R"({"cmd":"positions","result":-4})"));
  // The sandbox holds no trade session at all for this login.
  EXPECT_EQ(m_sandbox.admin("sessions").find("trade"), std::string::npos);
  quitAndWait();
  // A quote-only login remembers nothing.
  EXPECT_FALSE(std::filesystem::exists(m_root.path() + "/usr/usrcfg.ini"));
}

TEST_F(CliAgainstSandbox, WrongPasswordExitsWithTwoAndTheLoginText) {
  startCustomer("demo", "wrong");
  // No quit is pushed: a refused login ends the client on its own.
  m_client.join();
  EXPECT_EQ(m_exit, 2);
  // A refused login exits with 2 and writes the server's text to both stdout and stderr.
  EXPECT_TRUE(m_out.contains(R"({"event":"login","result":-2,"text":"用户名或密码错误！"})"));
  EXPECT_TRUE(m_err.contains("用户名或密码错误！"));
}

TEST_F(CliAgainstSandbox, ShutsDownCleanlyWhileQuotesPourIn) {
  startCustomer();
  ASSERT_TRUE(sawLine(R"({"msg":11108,)"));
  auto before = std::chrono::steady_clock::now();
  quitAndWait();
  EXPECT_EQ(m_exit, 0);
  // Quitting while quotes still stream must finish well under the 8 s bound.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 8s);
}

TEST_F(CliAgainstSandbox, ChartsLoadBarsSwitchViewsAndShowTheDepthOfTheChartMarket) {
  // This replaces the SetUp file, dropping the quote-only entry. It points the bar service at the
  // sandbox's kline port and the calendar at its http port, which is ephemeral because SetUp set
  // httpPort to 0.
  m_root.write("bin/Config.ini",
               "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) +
                   "\nServicePassphrase=kfd~toqu~zet\nServiceTokenType=velmora" +
                   "\n[system]\nKLineSoapUrlAnalog=http://127.0.0.1:" + std::to_string(m_sandbox.ports().kline) +
                   "/server.cgi\nCalendarServiceUrl=http://127.0.0.1:" + std::to_string(m_sandbox.ports().http) + "\n");
  startCustomer();
  ASSERT_TRUE(sawLine(R"("code":"CLN6")"));
  m_in.push("chart CLN6");
  ASSERT_TRUE(sawLine(R"({"cmd":"chart","result":0})"));
  // Crude oil: week and month off, the minute buttons on.
  EXPECT_TRUE(sawLine(R"({"chart":"button","index":6,"enabled":false})"));
  EXPECT_TRUE(sawLine(R"({"chart":"button","index":8,"enabled":true})"));

  m_in.push("period 0");
  // Period 0 switches the chart to view 1 before its bars arrive.
  EXPECT_TRUE(sawLine(R"({"chart":"view","view":1})"));
  EXPECT_TRUE(sawLine(R"({"chart":"kline","period":"0","bars":{"count":)"));
  m_in.push("period 15");
  EXPECT_TRUE(sawLine(R"({"chart":"kline","period":"15","bars":{"count":)"));
  m_in.push("view timeshare");
  // The session open and close come from the sandbox calendar.
  EXPECT_TRUE(sawLine(R"({"chart":"timeshare","open":"06:00:00","close":"05:00:00")"));
  m_in.push("view next");
  // From the time-share view, "view next" returns to view 0.
  EXPECT_TRUE(sawLine(R"({"chart":"view","view":0})"));

  // The depth feed of the chart's market reaches the ladder.
  m_in.push("depth on");
  EXPECT_TRUE(sawLine(R"({"chart":"ladder","mode":1})"));
  EXPECT_TRUE(eventually([&] {
    for (const auto& line : m_out.lines()) {
      // Placeholder "---" entries mean no depth yet. A depth line without any placeholder shows
      // real prices reached the ladder.
      if (line.starts_with(R"({"chart":"depth","askPrices":[")") && line.find(R"("---")") == std::string::npos) {
        return true;
      }
    }
    return false;
  }));
  m_in.push("depth off");
  EXPECT_TRUE(sawLine(R"({"chart":"ladder","mode":0})"));
  m_in.push("chart NOPE");
  // An unknown contract code answers -3.
  EXPECT_TRUE(sawLine(R"({"cmd":"chart","result":-3})"));
  quitAndWait();
  EXPECT_EQ(m_exit, 0);
}

TEST_F(CliAgainstSandbox, AChartWhoseServiceIsDownSaysSo) {
  m_root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) +
                                     "\n[system]\nKLineSoapUrlAnalog=http://127.0.0.1:9/server.cgi\n");
  startCustomer();
  ASSERT_TRUE(sawLine(R"("code":"GCQ6")"));
  m_in.push("chart GCQ6");
  m_in.push("period 0");
  EXPECT_TRUE(sawLine(R"({"chart":"nodata","view":1,"text":"未获取到数据！"})"));
  quitAndWait();
}

TEST_F(CliAgainstSandbox, HistoryPrintsTheLocalOrderDatabaseRowsOfTheDays) {
  // The local order database lives in the user's Proxy folder. It is keyed by the digest of the
  // same user and password startCustomer logs in with, so the client can open it.
  std::string folder = m_root.path() + "/data/Velmora/demo/Proxy";
  std::filesystem::create_directories(folder);
  {
    // The inner scope closes the database before the client starts and opens it.
    velmora::store::CDBOrder orders(folder + "/DO", *velmora::gateway::passwordDigest("demo", "demo123"));
    velmora::store::UserOrderRow row{
        "1001", "c7", "2", "1.00", "7007", "121", "已成交", "限价", "卖", "2025-01-02 10:00:00", "CLN6", "2", "60.5"};
    ASSERT_TRUE(orders.Save(row));
    // A second row on the next day must fall outside the queried range.
    row.oid = "7008";
    row.ot = "2025-01-03 10:00:00";
    ASSERT_TRUE(orders.Save(row));
  }
  startCustomer();
  ASSERT_TRUE(sawLine(kTradeUp));
  // Both bounds name the same day in the two accepted formats, so only the 2025-01-02 row is
  // returned.
  m_in.push("history 2025-01-02 20250102");
  ASSERT_TRUE(sawLine(R"({"cmd":"history","result":0,"rows":"1"})"));
  EXPECT_EQ(countLines(R"({"history":)"), 1);
  EXPECT_TRUE(sawLine(R"({"history":{"time":"2025-01-02 10:00:00","account":"1001","code":"CLN6","type":"限价",)"
                      R"("side":"卖","price":"60.5","qty":"2","filled":"2","status":"已成交","fee":"1.00",)"
                      R"("avg":"60.500000","oid":"7007","cid":"c7"}})"));
  // February 30 is not a valid day, so the usage error is printed instead of rows.
  m_in.push("history 2025-02-30 2025-03-01");
  EXPECT_TRUE(sawLine(R"x({"error":"usage: history FROM TO (days as YYYY-MM-DD or YYYYMMDD)"})x"));
  quitAndWait();
  EXPECT_EQ(m_exit, 0);
}
