// The trading desk through the console panel of the headless client,
// against the sandbox brokerage: tickets, the order list texts, positions
// and closing, cancel-all, the password form, the history view, the busy
// refusal and the time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "client/gateway/login_digest.h"
#include "client/store/db_order.h"
#include "client/store/db_user.h"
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

std::string dayText(int daysBack) {
  std::time_t t = std::time(nullptr) - static_cast<std::time_t>(daysBack) * 86400;
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// One client run against the fixture's sandbox.
struct Client {
  LineFeed in;
  LineSink out;
  LineSink err;
  std::thread thread;
  int exit = -1;

  ~Client() { quit(); }
  void quit() {
    if (!thread.joinable()) return;
    in.push("quit");
    in.close();
    thread.join();
  }
  bool saw(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return eventually([&] { return out.contains(text); }, timeout);
  }
  int count(const std::string& text) {
    int n = 0;
    for (const auto& line : out.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Lines holding every one of the texts.
  std::vector<std::string> linesWith(std::initializer_list<std::string> texts) {
    std::vector<std::string> found;
    for (const auto& line : out.lines()) {
      bool all = true;
      for (const auto& t : texts) all = all && line.find(t) != std::string::npos;
      if (all) found.push_back(line);
    }
    return found;
  }
  int firstLine(const std::string& text) {
    auto lines = out.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
};

class DeskAgainstSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::sandbox::Options options = velmora::testing::ephemeralSandboxOptions(11, 50);
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    velmora::testing::prepareInstallRoot(m_root);
    // A live-trading login: the password form refuses simulated accounts.
    m_root.write("bin/Config.ini",
                 "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n[trade]\nmarket=real\n");
  }
  void TearDown() override { m_sandbox.stop(); }

  // Logs in and waits until the start-up load has ended (three order pages at least).
  void start(Client& c, const std::string& user = "demo", const std::string& password = "demo123",
             velmora::gateway::ConnectionTimings timings = velmora::testing::cliTestTimings()) {
    c.in.push(password);
    std::vector<std::string> args{
        "--root", m_root.path(), "--server",        "127.0.0.1:" + std::to_string(m_sandbox.ports().gateway),
        "--user", user,          "--password-stdin"};
    c.thread = std::thread([&c, args, timings] {
      c.exit = velmora::cli::runCli(args, c.in.stream(), c.out.stream(), c.err.stream(), timings);
    });
  }
  void startAndSettle(Client& c, velmora::gateway::ConnectionTimings timings = velmora::testing::cliTestTimings()) {
    start(c, "demo", "demo123", timings);
    ASSERT_TRUE(c.saw(R"({"event":"login","result":1)"));
    ASSERT_TRUE(eventually([&] { return c.count(R"({"msg":11095)") >= 3; }, 10s));
    c.in.push("select CLN6");
    ASSERT_TRUE(c.saw(R"x({"panel":1224,"info":{"name":"原油2607(主力)")x"));
  }
  // The panel's order list as a 全部撤单 record wants it: rows joined by ";".
  std::string shownOrderRows(Client& c) {
    auto sets = c.linesWith({R"("panel":1424,"op":5)"});
    if (sets.empty()) return {};
    std::string line = sets.back();
    auto at = line.find(R"("text":")") + 8;
    std::string text = line.substr(at, line.rfind('"') - at);
    std::string rows;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\\n") == 0) {
        rows += ";";
        ++i;
      } else {
        rows += text[i];
      }
    }
    return rows;
  }

  velmora::sandbox::Sandbox m_sandbox;
  TempDir m_root;
};

}  // namespace

TEST_F(DeskAgainstSandbox, TicketRowGoesThroughItsStatesAndThePositionClosesAtMarket) {
  Client c;
  startAndSettle(c);
  c.in.push("ticket 买入 市价 2 原油2607(主力) 0");
  ASSERT_TRUE(c.saw(R"({"cmd":"ticket","result":0})"));
  ASSERT_TRUE(c.saw(R"(,原油2607,CLN6,市价,买,)") && c.saw(R"(,2,2,已成交,)"));
  int local = c.firstLine(R"(,原油2607,CLN6,市价,买,市价,2,0,---,---,---,---)");
  int received = c.firstLine(R"(,原油2607,CLN6,市价,买,市价,2,0,已接收,)");
  int submitted = c.firstLine(R"(,原油2607,CLN6,市价,买,市价,2,0,已提交,)");
  int filled = c.firstLine(R"(,2,2,已成交,)");
  // A filled market order shows its fill price, not "市价".
  ASSERT_GE(filled, 0);
  EXPECT_EQ(c.out.lines()[static_cast<std::size_t>(filled)].find(",市价,买,市价,"), std::string::npos);
  EXPECT_GE(local, 0);
  EXPECT_LT(local, received);
  EXPECT_LT(received, submitted);
  EXPECT_LT(submitted, filled);
  // The position with its profit (a number, not "---").
  ASSERT_TRUE(c.saw(R"({"panel":1324,"op":4,"row":0,"text":"原油2607,CLN6,买,2,)"));
  auto rows = c.linesWith({R"("panel":1324,"op":4)", "原油2607,CLN6,买,2,"});
  EXPECT_EQ(rows.back().find(",---,"), std::string::npos) << rows.back();

  // Pick the row, close it: a market sell of 2 and "(平仓中)" until the fill.
  c.in.push("panel 1375 原油2607(主力),CLN6,NYMEX");
  c.in.push("panel 1374 平仓");
  ASSERT_TRUE(c.saw(R"("text":"原油2607(平仓中),CLN6,买,2,)"));
  EXPECT_TRUE(c.saw(R"({"msg":11119,"code":"CLN6","price":"","quantity":"2","side":"S","priceType":"M")"));
  EXPECT_TRUE(c.saw(R"({"panel":1324,"op":2,"row":0,"text":""})"));
  EXPECT_EQ(c.count("(平仓中)"), c.count(R"("text":"原油2607(平仓中),CLN6,买,2,)"));
  c.quit();
  EXPECT_EQ(c.exit, 0);
}

TEST_F(DeskAgainstSandbox, CancelAllSendsOneCancelPerWorkingOrder) {
  Client c;
  startAndSettle(c);
  for (int i = 0; i < 3; ++i) c.in.push("ticket 买入 限价 1 原油2607(主力) 1.00");
  auto working = [&] {
    std::string rows = shownOrderRows(c);
    std::size_t n = 0;
    for (std::size_t at = rows.find(",已提交,"); at != std::string::npos; at = rows.find(",已提交,", at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(eventually([&] { return working() == 3; }, 10s)) << shownOrderRows(c);
  std::string rows = shownOrderRows(c);
  ASSERT_EQ(std::count(rows.begin(), rows.end(), ';'), 2) << rows;
  c.in.push("panel 1474 全部撤单 " + rows);
  ASSERT_TRUE(eventually([&] { return c.linesWith({R"({"msg":11094,)", R"("st":"Cancelled")"}).size() == 3; }, 10s));
  std::set<std::string> cancelled;
  for (const auto& line : c.linesWith({R"({"msg":11094,)", R"("st":"Cancelled")"})) {
    auto at = line.find(R"("oid":")") + 7;
    cancelled.insert(line.substr(at, line.find('"', at) - at));
  }
  EXPECT_EQ(cancelled.size(), 3u);
  EXPECT_TRUE(c.saw(R"(,已取消,)"));
  // Nothing is left to cancel: the desk is idle and answers the next command.
  c.in.push("panel 1474 可撤");
  EXPECT_TRUE(c.saw(R"({"panel":1425,"text":"可撤","one":1,"selected":1})"));
  EXPECT_EQ(c.count(R"("box")"), 0);
}

TEST_F(DeskAgainstSandbox, PasswordChangeThenLoginWithTheNewOne) {
  {
    Client c;
    startAndSettle(c);
    c.in.push("panel 1774 demo123 abc abc");
    ASSERT_TRUE(c.saw(R"({"panel":1724,"text":"新密码长度不能小于 6 位！","colour":983256})"));
    ASSERT_EQ(m_sandbox.admin("password-verdict -2"), "ok");
    c.in.push("panel 1774 demo123 newpass1 newpass1");
    ASSERT_TRUE(c.saw(R"({"panel":1724,"text":"原密码不正确，密码修改失败！","colour":983256})"));
    ASSERT_EQ(m_sandbox.admin("password-verdict -1"), "ok");
    c.in.push("panel 1774 demo123 newpass1 newpass1");
    ASSERT_TRUE(c.saw(R"({"panel":1724,"text":"密码格式错误，密码修改失败！","colour":983256})"));
    c.in.push("panel 1774 demo123 newpass1 newpass1");
    ASSERT_TRUE(c.saw(R"({"panel":1724,"text":"密码修改成功！","colour":16711680})"));
    EXPECT_EQ(c.count(R"({"panel":1724,"text":"密码修改中...","colour":0})"), 3);
    // The profile holds the new password now: the old one fails the local check.
    c.in.push("panel 1774 demo123 other123 other123");
    EXPECT_TRUE(c.saw(R"({"panel":1724,"text":"当前密码不正确！","colour":983256})"));
  }
  // The order databases followed the password: the new key opens them as they are.
  const std::string folder = m_root.path() + "/data/Velmora/demo/Proxy/";
  const std::string newKey = *velmora::gateway::passwordDigest("demo", "newpass1");
  velmora::store::CDBOrder orders(folder + "DO", newKey);
  velmora::store::CDBUser users(folder + "DU", newKey);
  EXPECT_EQ(orders.outcome(), velmora::store::OpenOutcome::Opened) << orders.problem();
  EXPECT_EQ(users.outcome(), velmora::store::OpenOutcome::Opened) << users.problem();
  Client again;
  start(again, "demo", "newpass1");
  EXPECT_TRUE(again.saw(R"({"event":"login","result":1)"));
}

TEST_F(DeskAgainstSandbox, HistoryOverTwoDatesGivesTheReport) {
  Client c;
  startAndSettle(c);
  c.in.push("ticket 买入 市价 1 原油2607(主力) 0");
  ASSERT_TRUE(c.saw(R"(,已成交,)"));
  c.in.push("panel 1674 交易历史");
  c.in.push("panel 1676 查询 - 20170230 " + dayText(0));
  ASSERT_TRUE(c.saw(R"({"panel":1629,"text":"输入的日期不存在!","colour":255})"));
  c.in.push("panel 1676 查询 - " + dayText(1) + " " + dayText(0));
  ASSERT_TRUE(c.saw(R"({"panel":1628,"flag":0,"text":"正在查询历史数据，请等待..."})"));
  ASSERT_TRUE(c.saw(R"({"panel":1628,"flag":0,"text":"合约 )"));
  auto report = c.linesWith({R"({"panel":1628,"flag":0,"text":"合约 )"}).back();
  EXPECT_NE(report.find("\\nCLN6 "), std::string::npos) << report;
  EXPECT_NE(report.find("已成交"), std::string::npos) << report;
  c.in.push("panel 1676 打印 - " + dayText(1) + " " + dayText(0));
  EXPECT_TRUE(c.saw(R"({"msg":11099,)"));
}

TEST_F(DeskAgainstSandbox, BusyCommandsAreRefusedAndSilentQueriesTimeOut) {
  Client c;
  startAndSettle(c);
  ASSERT_EQ(m_sandbox.admin("mute-query on"), "ok");
  c.in.push("panel 1374 持仓");
  c.in.push("panel 1374 持仓");
  c.in.push("ticket 买入 市价 1 原油2607(主力) 0");
  ASSERT_TRUE(eventually([&] { return c.count(R"({"box":"正在查询“持仓”！","caption":"Velmora"})") == 2; }));
  EXPECT_EQ(c.count(R"({"msg":11119,)"), 0);
  ASSERT_TRUE(c.saw(R"({"box":"查询“持仓”超时！","caption":"Velmora"})", 15s));
  ASSERT_EQ(m_sandbox.admin("mute-query off"), "ok");
  c.in.push("panel 1674 资金状况");
  c.in.push("panel 1676 查询");
  EXPECT_TRUE(c.saw(R"({"panel":1624,"flag":0,"text":"币种:)"));
  EXPECT_EQ(c.count(R"("box")"), 3);
}

TEST_F(DeskAgainstSandbox, OrdersGetEveryReplyWhileTheQuotesFloodAndThePricesCatchUp) {
  // A small market backlog, so that a reader that falls behind folds at once.
  auto timings = velmora::testing::cliTestTimings();
  timings.marketBacklogBytes = 1024;
  Client c;
  startAndSettle(c, timings);
  ASSERT_EQ(m_sandbox.admin("pause-quotes"), "ok");
  ASSERT_EQ(m_sandbox.admin("flood 300000 1"), "ok");
  constexpr int kOrders = 12;
  for (int i = 0; i < kOrders; ++i) {
    c.in.push("ticket 买入 限价 1 原油2607(主力) 1.00");
    // Client references carry the millisecond: keep two orders out of one.
    std::this_thread::sleep_for(3ms);
  }
  auto working = [&] {
    std::string rows = shownOrderRows(c);
    int n = 0;
    for (std::size_t at = rows.find(",已提交,"); at != std::string::npos; at = rows.find(",已提交,", at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(eventually([&] { return working() == kOrders; }, 20s))
      << shownOrderRows(c) << "\nsandbox: " << m_sandbox.admin("orders demo");
  ASSERT_TRUE(eventually([&] { return m_sandbox.admin("flood").find("idle") != std::string::npos; }, 20s));
  // Whether the readers fell behind depends on the machine (not under a
  // sanitizer); the folding itself is the unit tests' part. When they did,
  // it was shown, with a count, and it ends.
  bool congested = !c.linesWith({R"("congested":true,"status":"行情拥堵","marketShed":)"}).empty();

  // Every contract's last price as the sandbox has it, once the flood is over.
  std::string last = m_sandbox.admin("last");
  std::size_t at = last.find(' ');
  int contracts = 0;
  while (at != std::string::npos) {
    std::size_t next = last.find(' ', at + 1);
    std::string word = last.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    std::size_t eq = word.find('=');
    std::string code = word.substr(0, eq);
    std::string price = word.substr(eq + 1);
    EXPECT_TRUE(eventually(
        [&] {
          return !c.linesWith({"\"code\":\"" + code + "\",", "\"last\":\"" + price + "\""}).empty();
        },
        10s))
        << code << " " << price;
    ++contracts;
    at = next;
  }
  EXPECT_EQ(contracts, 15);
  if (congested) {
    EXPECT_TRUE(c.saw(R"("congested":false,)"));
  }
  c.quit();
  EXPECT_EQ(c.exit, 0);
}

TEST_F(DeskAgainstSandbox, AmendCancelsFirstThenPlacesTheRestAtTheNewPrice) {
  Client c;
  startAndSettle(c);
  c.in.push("ticket 买入 限价 2 原油2607(主力) 1.00");
  ASSERT_TRUE(c.saw(R"(,原油2607,CLN6,限价,买,1.00,2,0,已提交,)"));
  auto submitted = c.linesWith({R"({"msg":11092,)", R"("st":"Submitted")"});
  ASSERT_FALSE(submitted.empty());
  auto at = submitted.back().find(R"("oid":")") + 7;
  const std::string oid = submitted.back().substr(at, submitted.back().find('"', at) - at);

  c.in.push("amend " + oid + " 1.05");
  ASSERT_TRUE(c.saw(R"({"cmd":"amend","result":0})"));
  ASSERT_TRUE(c.saw(R"({"msg":11119,"code":"CLN6","price":"1.05","quantity":"2","side":"B","priceType":"L")"));
  // The cancel's confirmation came before the new order.
  EXPECT_LT(c.firstLine(R"("st":"Cancelled")"), c.firstLine(R"({"msg":11119,"code":"CLN6","price":"1.05")"));
  ASSERT_TRUE(c.saw(R"(,原油2607,CLN6,限价,买,1.05,2,0,已提交,)"));
  EXPECT_TRUE(c.saw(",已取消,"));
  EXPECT_TRUE(c.saw("," + oid + ",,已改为 "));
  EXPECT_TRUE(c.saw(",改自 " + oid));
  // On the brokerage's side: the old order cancelled, exactly one new one working.
  std::string orders = m_sandbox.admin("orders demo");
  auto countOf = [&](const std::string& text) {
    int n = 0;
    for (auto p = orders.find(text); p != std::string::npos; p = orders.find(text, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(countOf(R"("state":"Cancelled","price":"1.00")"), 1) << orders;
  EXPECT_EQ(countOf(R"("qty":2,"filled":0,"state":"Submitted","price":"1.05")"), 1) << orders;

  // A finished order cannot be amended: a box, nothing sent.
  c.in.push("amend " + oid + " 1.10");
  ASSERT_TRUE(c.saw(R"({"box":"只能改单尚未成交的委托！","caption":"Velmora"})"));
  EXPECT_TRUE(c.saw(R"({"cmd":"amend","result":-1})"));
  EXPECT_EQ(m_sandbox.admin("orders demo"), orders);
}

TEST_F(DeskAgainstSandbox, ARefusedOrderShowsTheServersReason) {
  Client c;
  startAndSettle(c);
  ASSERT_EQ(m_sandbox.admin("session closed"), "ok");
  c.in.push("ticket 买入 市价 1 原油2607(主力) 0");
  ASSERT_TRUE(c.saw(R"("st":"Inactive")"));
  EXPECT_TRUE(c.saw(R"("rs":"不在交易时段")"));
  EXPECT_TRUE(c.saw(R"(,已作废,)"));
  EXPECT_TRUE(c.saw(R"(,不在交易时段,)"));
  EXPECT_TRUE(c.saw(R"(CLN6) 已作废：不在交易时段")"));
}

TEST_F(DeskAgainstSandbox, OrderHistoryListsTheCustomersOwnOrders) {
  Client c;
  startAndSettle(c);
  c.in.push("ticket 买入 市价 1 原油2607(主力) 0");
  ASSERT_TRUE(c.saw(R"(,原油2607,CLN6,市价,买,)") && c.saw(R"(,1,1,已成交,)"));
  c.in.push("history " + dayText(0) + " " + dayText(0));
  ASSERT_TRUE(c.saw(R"({"cmd":"history","result":0,"rows":"1"})"));
  auto rows = c.linesWith({R"({"history":{)", R"("account":"demo","code":"CLN6","type":"MKT","side":"买")"});
  ASSERT_EQ(rows.size(), 1u) << c.out.lines().size();
  EXPECT_NE(rows[0].find(R"("qty":"1","filled":"1","status":"已成交")"), std::string::npos) << rows[0];
}

TEST_F(DeskAgainstSandbox, ShortcutsAndCloseHaveTheirConsoleCommands) {
  Client c;
  startAndSettle(c);
  c.in.push("hotkeys");
  ASSERT_TRUE(c.saw(R"({"cmd":"hotkeys","result":0})"));
  EXPECT_EQ(c.count(R"({"hotkey":)"), 7);
  EXPECT_TRUE(c.saw(R"({"hotkey":"QuickBuy","label":"以对手价买入选中合约","keys":"Ctrl+B"})"));
  // The table is the user's settings file, written with the defaults at the first login.
  EXPECT_TRUE(std::filesystem::exists(m_root.path() + "/usr/demo/shortcuts.ini"));

  // Ctrl+B: the selected contract at the ask, as a checked limit ticket.
  c.in.push("hotkey ctrl+b 3");
  ASSERT_TRUE(c.saw(R"({"cmd":"hotkey","result":0,"keys":"Ctrl+B"})"));
  auto quick = [&] {
    return c.linesWith({R"({"msg":11119,"code":"CLN6")", R"("quantity":"3","side":"B","priceType":"L")"});
  };
  ASSERT_TRUE(eventually([&] { return quick().size() == 1; })) << c.count("box");
  EXPECT_EQ(quick()[0].find(R"("price":"")"), std::string::npos) << quick()[0];
  // F5 on the board: the time-share view; F12 has no ticket to focus here.
  c.in.push("key F5");
  ASSERT_TRUE(c.saw(R"({"cmd":"key","result":0,"key":"F5"})"));
  EXPECT_LT(c.firstLine(R"({"msg":11042,)"), c.firstLine(R"({"msg":11065,)"));
  EXPECT_GE(c.firstLine(R"({"msg":11065,)"), 0);
  c.in.push("hotkey F12");
  EXPECT_TRUE(c.saw(R"({"cmd":"hotkey","result":-1,"keys":"F12"})"));
  c.in.push("hotkey Alt+Q");
  EXPECT_TRUE(c.saw(R"({"cmd":"hotkey","result":-1,"keys":"Alt+Q"})"));

  // 平仓 with the window's answers: 1 of the 3 bought, at market.
  ASSERT_TRUE(c.saw(R"({"panel":1324,"op":4,"row":0,"text":"原油2607,CLN6,买,3,)"));
  c.in.push("close CLN6 1");
  ASSERT_TRUE(c.saw(R"({"cmd":"close","result":0})"));
  EXPECT_TRUE(c.saw(R"({"msg":11119,"code":"CLN6","price":"","quantity":"1","side":"S","priceType":"M")"));
  ASSERT_TRUE(c.saw(R"({"panel":1324,"op":4,"row":0,"text":"原油2607,CLN6,买,2,)"));
  c.in.push("close CLN6 9");
  EXPECT_TRUE(c.saw(R"({"box":"平仓数量必须在 1 到 2 之间！","caption":"Velmora"})"));
}

namespace {

// "ok [...]": the sandbox's kept orders of an account, as JSON text.
int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string valueAfter(const std::string& line, const std::string& key) {
  auto at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return {};
  at += key.size() + 3;
  if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  return line.substr(at, line.find_first_of(",}", at) - at);
}

constexpr const char* kTradeLost = R"({"msg":11102,"role":3,"state":-1})";
constexpr const char* kTradeUp = R"({"msg":11102,"role":3,"state":1})";
constexpr const char* kQueryUp = R"({"msg":11102,"role":4,"state":1})";

}  // namespace

TEST_F(DeskAgainstSandbox, OrdersSentWhileTheTradeConnectionReconnectsAreRefusedOrReachTheServer) {
  Client c;
  startAndSettle(c);
  ASSERT_EQ(m_sandbox.admin("refuse-relogin trade demo"), "ok");
  ASSERT_EQ(m_sandbox.admin("drop trade demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(c.saw(kTradeLost));
  // From the loss until the trade server has the account again (through the
  // gateway, since the re-login is refused): an order every few milliseconds.
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (c.count(kTradeUp) < 2 && std::chrono::steady_clock::now() < deadline) {
    c.in.push("order CLN6 1.00 1 B L");
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(c.count(kTradeUp), 2);
  std::this_thread::sleep_for(300ms);  // the answers to the last few
  int refused = 0;
  std::vector<std::string> sent;
  for (const auto& line : c.linesWith({R"({"cmd":"order",)"})) {
    std::string result = valueAfter(line, "result");
    if (result == "0") sent.push_back(valueAfter(line, "cid"));
    if (result == "-4") ++refused;
  }
  EXPECT_GT(refused, 0);
  // Each order taken as sent is one the server has.
  ASSERT_TRUE(eventually([&] {
    std::string kept = m_sandbox.admin("orders demo");
    return std::all_of(sent.begin(), sent.end(), [&](const std::string& cid) {
      return kept.find("\"cid\":\"" + cid + "\"") != std::string::npos;
    });
  })) << sent.size()
      << " sent, server: " << m_sandbox.admin("orders demo");
}

TEST_F(DeskAgainstSandbox, TheOrderListKeepsEveryRowAfterTheQueryServerReconnects) {
  Client c;
  startAndSettle(c);
  constexpr int kFilled = 25;
  for (int i = 0; i < kFilled; ++i) {
    c.in.push("order CLN6 0 1 B M");
    std::this_thread::sleep_for(3ms);
  }
  c.in.push("order CLN6 1.00 1 B L");
  ASSERT_TRUE(eventually([&] { return countOf(m_sandbox.admin("orders demo"), "\"Filled\"") == kFilled; }, 20s));
  auto rows = [&] { return countOf(shownOrderRows(c), ";") + (shownOrderRows(c).empty() ? 0 : 1); };
  ASSERT_TRUE(eventually([&] { return countOf(shownOrderRows(c), ",已成交,") == kFilled; }, 20s)) << shownOrderRows(c);
  // The working order's row may come after the fills.
  ASSERT_TRUE(eventually([&] { return rows() == kFilled + 1; }, 20s))
      << shownOrderRows(c) << " | " << c.linesWith({R"({"cmd":"order",)"}).back();

  int pagesBefore = c.count(R"({"msg":11095)");
  ASSERT_EQ(m_sandbox.admin("drop query demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(eventually([&] { return c.count(kQueryUp) == 2; }, 15s));
  // The day is read to its end: working orders, then filled and cancelled by date, page by page.
  ASSERT_TRUE(eventually([&] { return c.count(R"({"msg":11095)") >= pagesBefore + 5; }, 15s));
  ASSERT_TRUE(eventually([&] { return rows() == kFilled + 1; }, 10s)) << shownOrderRows(c);
  EXPECT_EQ(countOf(shownOrderRows(c), ",已成交,"), kFilled);
  EXPECT_EQ(countOf(shownOrderRows(c), ",已提交,"), 1);
}

TEST_F(DeskAgainstSandbox, FillsMadeWhileTheTradeConnectionWasDownReachTheList) {
  Client c;
  startAndSettle(c);
  ASSERT_EQ(m_sandbox.admin("pause-quotes"), "ok");
  for (int i = 0; i < 3; ++i) {
    c.in.push("order CLN6 1.00 1 B L");
    std::this_thread::sleep_for(3ms);
  }
  ASSERT_TRUE(eventually([&] { return countOf(shownOrderRows(c), ",已提交,") == 3; }, 10s)) << shownOrderRows(c);
  ASSERT_EQ(m_sandbox.admin("refuse-relogin trade demo"), "ok");
  ASSERT_EQ(m_sandbox.admin("drop trade demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(c.saw(kTradeLost));
  // The market crosses the three orders while nobody hears their reports.
  ASSERT_EQ(m_sandbox.admin("price CLN6 0.90").rfind("ok", 0), 0u);
  ASSERT_EQ(countOf(m_sandbox.admin("orders demo"), "\"Filled\""), 3);
  ASSERT_TRUE(eventually([&] { return c.count(kTradeUp) == 2; }, 15s));
  EXPECT_TRUE(eventually([&] { return countOf(shownOrderRows(c), ",已成交,") == 3; }, 10s)) << shownOrderRows(c);
  EXPECT_EQ(countOf(shownOrderRows(c), ",已提交,"), 0);
}

TEST_F(DeskAgainstSandbox, AnOrderTheServerNeverGotIsNotTakenForAnEarlierLookAlike) {
  Client c;
  startAndSettle(c);
  // A filled market buy, then enough resting orders that its row leaves the list.
  c.in.push("order CLN6 0 1 B M");
  ASSERT_TRUE(eventually([&] { return countOf(shownOrderRows(c), ",已成交,") == 1; }, 10s)) << shownOrderRows(c);
  ASSERT_EQ(m_sandbox.admin("pause-quotes"), "ok");
  constexpr int kResting = 100;
  for (int i = 0; i < kResting; ++i) {
    c.in.push("order CLN6 1.00 1 B L");
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(eventually([&] { return countOf(shownOrderRows(c), ",已提交,") == kResting; }, 20s)) << shownOrderRows(c);
  ASSERT_EQ(countOf(shownOrderRows(c), ",已成交,"), 0);

  // Another market buy of one lot, which the server never gets.
  ASSERT_EQ(m_sandbox.admin("lose-order demo"), "ok");
  c.in.push("order CLN6 0 1 B M");
  ASSERT_TRUE(eventually([&] { return c.count(R"({"cmd":"order",)") == kResting + 2; }));
  std::string lost = valueAfter(c.linesWith({R"({"cmd":"order",)"}).back(), "cid");
  ASSERT_EQ(valueAfter(c.linesWith({R"({"cmd":"order",)"}).back(), "result"), "0");
  // The query server comes back while the row waits for its report: the
  // day's orders, the filled look-alike among them, are read and merged.
  int pagesBefore = c.count(R"({"msg":11095)");
  ASSERT_EQ(m_sandbox.admin("drop query demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(eventually([&] { return c.count(kQueryUp) == 2; }, 15s));
  ASSERT_TRUE(eventually([&] { return c.count(R"({"msg":11095)") >= pagesBefore + 5; }, 15s));
  // Then the trade connection drops before any report came.
  ASSERT_EQ(m_sandbox.admin("drop trade demo").rfind("ok", 0), 0u);
  ASSERT_TRUE(c.saw(kTradeLost));
  ASSERT_TRUE(eventually([&] { return c.count(kTradeUp) == 2; }, 15s));

  // The order is said never to have reached the server, and the earlier fill is not shown for it.
  EXPECT_TRUE(eventually([&] { return countOf(shownOrderRows(c), ",未送达,") == 1; }, 10s)) << shownOrderRows(c);
  EXPECT_EQ(countOf(shownOrderRows(c), ",已成交,"), 0) << shownOrderRows(c);
  std::string kept = m_sandbox.admin("orders demo");
  EXPECT_EQ(kept.find("\"cid\":\"" + lost + "\""), std::string::npos);
  EXPECT_EQ(countOf(kept, "\"id\":"), kResting + 1);
}
