// Live market data reaches every view of the headless client (issue 25):
// the floating profit follows the price, the ladders get the best level,
// tick rows, the main contract's depth only, the A-share five levels,
// today's day bar and the title follow the live quote, and the time-share
// day follows the trading calendar (under a fixed date, with faketime).
// The web service commands never hold up another command (issue 32).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "sandbox/sandbox.h"
#include "tests/integration/http_services_support.h"
#include "tests/support/cli_child.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/cli_test_timings.h"
#include "tests/support/eventually.h"
#include "tests/support/line_streams.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

const std::string kCli = std::string(VELMORA_BINARY_DIR) + "/apps/velmora-cli/velmora-cli";

// The fields of a panel row text ("a,b,c").
std::vector<std::string> fields(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  return out;
}

// The "text" of a JSON line {"panel":...,"text":"..."}.
std::string textOf(const std::string& line) {
  auto at = line.find(R"("text":")");
  if (at == std::string::npos) return {};
  at += 8;
  return line.substr(at, line.rfind('"') - at);
}

// An HTTP peer that answers every request one byte a second, forever.
class TricklingPeer {
 public:
  TricklingPeer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(m_listen, 16);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
  }
  ~TricklingPeer() {
    m_stop = true;
    m_acceptor.join();
    for (auto& t : m_peers) t.join();
    ::close(m_listen);
  }
  int port() const { return m_port; }
  int connections() const { return m_connections.load(); }

 private:
  void acceptLoop() {
    while (!m_stop) {
      pollfd p{m_listen, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(m_listen, nullptr, nullptr);
      if (fd < 0) continue;
      ++m_connections;
      m_peers.emplace_back([this, fd] {
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"returnCode\":200,\"list\":[]}";
        for (std::size_t i = 0; i < answer.size() && !m_stop; ++i) {
          if (::send(fd, answer.data() + i, 1, MSG_NOSIGNAL) != 1) break;
          for (int tenth = 0; tenth < 10 && !m_stop; ++tenth) std::this_thread::sleep_for(100ms);
        }
        ::close(fd);
      });
    }
  }

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::thread m_acceptor;
  std::vector<std::thread> m_peers;
};

// A sandbox with every service (gateway, SOAP K-line, HTTP quotes and the
// calendar) and a client whose Config.ini points at all of them.
class LiveViews : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Options options = ephemeralSandboxOptions(11, 50);
    options.httpPort = 0;
    options.servicePassphrase = kServicePassphrase;
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    prepareInstallRoot(m_root);
    writeConfig("http://127.0.0.1:" + std::to_string(m_sandbox.ports().http));
  }
  void TearDown() override {
    if (m_client.joinable()) {
      m_in.push("quit");
      m_in.close();
      m_client.join();
    }
    m_sandbox.stop();
  }
  void writeConfig(const std::string& services, const std::string& calendar = {}) {
    m_root.write(
        "bin/Config.ini",
        "[security]\nContainerKey=" + std::string(kTestKeyHex) + "\nServicePassphrase=" + kServicePassphrase +
            "\nServiceTokenType=velmora\n[system]\nKLineSoapUrlAnalog=http://127.0.0.1:" +
            std::to_string(m_sandbox.ports().kline) + "/server.cgi\nAMarketListUrl=" + services +
            "/services/sharesListAll\nAmarketRealtimeUrl=" + services + "/services/sharesTimely\nAmarketHistoryUrl=" +
            services + "/services/sharesKData\nCalendarServiceUrl=" + (calendar.empty() ? services : calendar) +
            "\n[login]\nQuoteOnlyServer=127.0.0.1:" + std::to_string(m_sandbox.ports().gateway) + ":QX27PLWNTA4K\n");
  }
  void start(std::vector<std::string> args) {
    m_client = std::thread(
        [this, args] { cli::runCli(args, m_in.stream(), m_out.stream(), m_err.stream(), cliTestTimings()); });
  }
  void startCustomer() {
    m_in.push("demo123");
    start({"--root", m_root.path(), "--server", "127.0.0.1:" + std::to_string(m_sandbox.ports().gateway), "--user",
           "demo", "--password-stdin"});
    ASSERT_TRUE(saw(R"({"msg":11102,"role":3,"state":1})"));
  }
  bool saw(const std::string& text, std::chrono::milliseconds timeout = 15s) {
    return eventually([&] { return m_out.contains(text); }, timeout);
  }
  std::size_t lineCount() { return m_out.lines().size(); }
  // Lines from `from` on holding every text.
  std::vector<std::string> linesWith(std::initializer_list<std::string> texts, std::size_t from = 0) {
    std::vector<std::string> found;
    auto lines = m_out.lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
      bool all = true;
      for (const auto& t : texts) all = all && lines[i].find(t) != std::string::npos;
      if (all) found.push_back(lines[i]);
    }
    return found;
  }
  bool sawAfter(std::size_t from, std::initializer_list<std::string> texts, std::chrono::milliseconds timeout = 10s) {
    return eventually([&] { return !linesWith(texts, from).empty(); }, timeout);
  }

  sandbox::Sandbox m_sandbox;
  TempDir m_root;
  LineFeed m_in;
  LineSink m_out;
  LineSink m_err;
  std::thread m_client;
};

// Item 1: every quote of a held contract moves its floating profit; the
// exported positions show it.
TEST_F(LiveViews, FloatingProfitFollowsThePrice) {
  startCustomer();
  ASSERT_EQ(m_sandbox.admin("pause-quotes"), "ok");
  m_in.push("order CLN6 0 2 B M");
  ASSERT_TRUE(saw(R"("panel":1324,"op":4,"row":0,"text":"原油2607,CLN6,买,2,)"));
  auto rows = linesWith({R"("panel":1324,"op":4)", "原油2607,CLN6,买,2,"});
  auto position = fields(textOf(rows.back()));
  ASSERT_GE(position.size(), 6u);
  double cost = std::atof(position[4].c_str());
  ASSERT_GT(cost, 1.0);

  auto profitAt = [&](double price) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price);
    std::size_t from = lineCount();
    EXPECT_TRUE(m_sandbox.admin(std::string("price CLN6 ") + text).starts_with("ok"));
    // No position push follows a price: the quote alone moves the row.
    bool moved = eventually(
        [&] {
          for (const auto& line : linesWith({R"("panel":1324,"op":4)", "原油2607,CLN6,买,2,"}, from)) {
            auto f = fields(textOf(line));
            if (f.size() >= 6 && f[5] != position[5]) return true;
          }
          return false;
        },
        10s);
    EXPECT_TRUE(moved) << "no profit row after price " << text;
    auto last = linesWith({R"("panel":1324,"op":4)", "原油2607,CLN6,买,2,"}, from);
    return last.empty() ? 0.0 : std::atof(fields(textOf(last.back()))[5].c_str());
  };
  double up = profitAt(cost + 5);
  double down = profitAt(cost - 5);
  EXPECT_GT(up, 0);
  EXPECT_LT(down, 0);
  EXPECT_NEAR(up, -down, 1.0);

  std::string file = m_root.path() + "/positions.csv";
  m_in.push("export positions " + file);
  ASSERT_TRUE(saw(R"({"cmd":"export","result":0)"));
  std::ifstream in(file);
  std::string csv((std::istreambuf_iterator<char>(in)), {});
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.2f", down);
  EXPECT_NE(csv.find(shown), std::string::npos) << csv;
}

// Items 2 and 3: with the depth feed off the ladder gets the quote's best
// level; tick rows come by category, and 11108 says what moved.
TEST_F(LiveViews, LadderGetsTheBestLevelAndTickRows) {
  startCustomer();
  ASSERT_TRUE(saw(R"("code":"CLN6")"));
  ASSERT_EQ(m_sandbox.admin("pause-quotes"), "ok");
  m_in.push("chart CLN6");
  ASSERT_TRUE(saw(R"({"cmd":"chart","result":0})"));
  std::size_t from = lineCount();
  ASSERT_TRUE(m_sandbox.admin("price CLN6 47.00").starts_with("ok"));
  EXPECT_TRUE(sawAfter(from, {R"({"chart":"depth","askPrices":["---","---","---","---","47.01"])",
                              R"("bidPrices":["46.99","---","---","---","---"])"}));
  // The ladder's change and change percent: the contract's precision, and "%".
  EXPECT_TRUE(sawAfter(from, {R"({"chart":"stock","texts":["CLN6",)", R"(%",)"}));

  // Volume traded: a tick row of the chart contract.
  for (int i = 0; i < 20 && linesWith({R"({"chart":"tick","code":"CLN6")"}).empty(); ++i) {
    m_sandbox.admin("step");
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(saw(R"({"chart":"tick","code":"CLN6","time":")", 5s));
  EXPECT_FALSE(linesWith({R"({"msg":11108,)", R"("code":"CLN6")", R"("changeFlags":)"}).empty());
  EXPECT_TRUE(linesWith({R"({"msg":11108,)", R"("code":"CLN6")", R"("changeFlags":0)"}).size() <
              linesWith({R"({"msg":11108,)", R"("code":"CLN6")"}).size());

  // Forex: a tick row on a price change, once the chart shows the contract
  // (the answer to the first chart command is already there).
  std::size_t beforeForex = lineCount();
  m_in.push("chart EURUSD");
  ASSERT_TRUE(sawAfter(beforeForex, {R"({"cmd":"chart","result":0})"}, 15s));
  ASSERT_TRUE(m_sandbox.admin("price EURUSD 1.10000").starts_with("ok"));
  EXPECT_TRUE(saw(R"({"chart":"tick","code":"EURUSD","time":")"));
}

// Item 4: the depth feed of a market draws its main contract only; another
// contract of the market keeps its best level.
TEST_F(LiveViews, ANonMainContractNeverShowsTheMainContractsBook) {
  startCustomer();
  ASSERT_TRUE(saw(R"("code":"CLQ6")"));
  m_in.push("chart CLQ6");
  ASSERT_TRUE(saw(R"({"cmd":"chart","result":0})"));
  m_in.push("depth on");
  ASSERT_TRUE(saw(R"({"chart":"ladder","mode":1})"));
  std::size_t from = lineCount();
  std::this_thread::sleep_for(1500ms);
  auto depth = linesWith({R"({"chart":"depth",)"}, from);
  EXPECT_FALSE(depth.empty());
  for (const auto& line : depth) {
    EXPECT_NE(line.find(R"("askPrices":["---","---","---","---",)"), std::string::npos) << line;
  }
  // The main contract gets the five levels.
  from = lineCount();
  m_in.push("chart CLN6");
  EXPECT_TRUE(eventually([&] {
    for (const auto& line : linesWith({R"({"chart":"depth","askPrices":[")"}, from)) {
      if (line.find(R"("---")") == std::string::npos) return true;
    }
    return false;
  }));
}

// Item 6: the service's line for today is left out, the live quote draws
// today's day bar, and the title follows the price.
TEST_F(LiveViews, TodaysDayBarAndTheTitleFollowTheLiveQuote) {
  startCustomer();
  // The day's open comes with the full quote pushes.
  ASSERT_TRUE(eventually(
      [&] {
        for (const auto& line : linesWith({R"({"msg":11108,)", R"("code":"CLN6")"})) {
          if (line.find(R"("open":"")") == std::string::npos) return true;
        }
        return false;
      },
      15s));
  ASSERT_EQ(m_sandbox.admin("pause-quotes"), "ok");
  ASSERT_TRUE(m_sandbox.admin("price CLN6 47.00").starts_with("ok"));
  ASSERT_TRUE(saw(R"x("code":"CLN6","name":"原油2607(主力)","last":"47.00")x"));
  m_in.push("chart CLN6");
  m_in.push("period 0");
  ASSERT_TRUE(saw(R"({"chart":"kline","period":"0","bars":{"count":)"));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::strftime(today, sizeof today, "%Y%m%d", &local);
  auto kline = linesWith({R"({"chart":"kline","period":"0")"});
  ASSERT_FALSE(kline.empty());
  EXPECT_NE(kline.back().find(std::string(R"("last":")") + today + R"(","lastBar":{)"), std::string::npos)
      << kline.back();
  EXPECT_NE(kline.back().find(R"("close":"47.00")"), std::string::npos)
      << kline.back() << "\n"
      << linesWith({R"({"msg":11108,)", R"("code":"CLN6")"}).back();

  std::size_t from = lineCount();
  ASSERT_TRUE(m_sandbox.admin("price CLN6 48.00").starts_with("ok"));
  EXPECT_TRUE(sawAfter(from, {R"x({"chart":"title","texts":["原油2607(主力)","48.00",)x"}));

  // Item 7: earlier bars reach back 45 trading days, as the calendar counts them.
  auto firstKey = [](const std::string& line) {
    auto at = line.find(R"("first":")");
    return at == std::string::npos ? std::string() : line.substr(at + 9, 8);
  };
  std::string first = firstKey(kline.back());
  ASSERT_EQ(first.size(), 8u) << kline.back();
  from = lineCount();
  m_in.push("tradingdays " + first + " 45");
  ASSERT_TRUE(sawAfter(from, {R"({"cmd":"tradingdays","result":45,)"}));
  auto days = linesWith({R"({"cmd":"tradingdays")"}, from).back();
  std::string earliest = days.substr(days.find(R"("earliest":")") + 12, 8);
  from = lineCount();
  m_in.push("morebars");
  ASSERT_TRUE(sawAfter(from, {R"({"chart":"kline","period":"0")"}));
  EXPECT_EQ(firstKey(linesWith({R"({"chart":"kline","period":"0")"}, from).back()), earliest);
}

// Item 5: the five levels of the HTTP quote reach the ladder of a chart
// showing the code.
TEST_F(LiveViews, AShareLadderGetsTheFiveLevelsOfItsQuote) {
  start({"--root", m_root.path(), "--quote-only"});
  ASSERT_TRUE(saw(R"({"msg":11121,"count":4000,)"));
  m_in.push("chart 600000");
  ASSERT_TRUE(saw(R"({"cmd":"chart","result":0})"));
  EXPECT_TRUE(saw(R"({"chart":"ladder","mode":1})"));
  std::size_t from = lineCount();
  m_in.push("poll 600000");
  EXPECT_TRUE(eventually([&] {
    for (const auto& line : linesWith({R"({"chart":"depth","askPrices":[")"}, from)) {
      if (line.find(R"("---")") == std::string::npos) return true;
    }
    return false;
  }));
}

// Issue 32 item 5: a web service that trickles one byte a second holds up
// neither the command loop nor the next command.
TEST_F(LiveViews, ATricklingServiceNeverHoldsUpAnotherCommand) {
  TricklingPeer peer;
  writeConfig("http://127.0.0.1:" + std::to_string(m_sandbox.ports().http),
              "http://127.0.0.1:" + std::to_string(peer.port()));
  // The K-data service trickles too.
  std::string config = m_root.read("bin/Config.ini");
  std::string slow = "AmarketHistoryUrl=http://127.0.0.1:" + std::to_string(peer.port()) + "/services/sharesKData";
  auto at = config.find("AmarketHistoryUrl=");
  config.replace(at, config.find('\n', at) - at, slow);
  m_root.write("bin/Config.ini", config);
  start({"--root", m_root.path(), "--quote-only"});
  ASSERT_TRUE(saw(R"({"event":"login","result":1)"));

  for (const char* slowCommand :
       {"kdata 600000 0 5 20160801 20160815", "marketday 20161003 ASHARE", "tradingdays 20160815 2"}) {
    std::size_t from = lineCount();
    m_in.push(slowCommand);
    m_in.push("connections");
    auto pushed = std::chrono::steady_clock::now();
    ASSERT_TRUE(sawAfter(from, {R"({"cmd":"connections")"}, 5s)) << slowCommand;
    auto waited = std::chrono::steady_clock::now() - pushed;
    // The service takes ten seconds or more; another command is answered at once
    // (100 ms with a generous margin for a loaded machine).
    EXPECT_LT(waited, 1s) << slowCommand;
    std::string word = std::string(slowCommand).substr(0, std::string(slowCommand).find(' '));
    EXPECT_TRUE(linesWith({R"({"cmd":")" + word + R"(")"}, from).empty()) << slowCommand << " answered at once";
  }
  EXPECT_TRUE(eventually([&] { return peer.connections() >= 1; }, 5s));
}

// Item 7: the time-share day follows the trading calendar: on a Sunday the
// last trading day, on a trading day before the session opens the day before.
struct CalendarCase {
  const char* now;       // the client's clock (faketime)
  const char* shownDay;  // the day the A-share time-share draws
};

// "2016-08-14 10:00:00" as "20160814_100000".
std::string nameOf(const CalendarCase& c) {
  std::string name;
  for (const char* p = c.now; *p != '\0'; ++p) {
    if (*p == ' ') name += '_';
    if (*p >= '0' && *p <= '9') name += *p;
  }
  return name;
}

void PrintTo(const CalendarCase& c, std::ostream* os) {
  *os << nameOf(c);
}

constexpr const char* kAsanBehindPreload =
#if defined(__SANITIZE_ADDRESS__)
    "ASAN_OPTIONS=verify_asan_link_order=0";
#else
    "VELMORA_UNUSED=1";
#endif

class TimeShareCalendar : public LiveViews, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(TimeShareCalendar, TheTimeShareShowsTheTradingDayTheCalendarGives) {
  if (std::system("command -v faketime >/dev/null 2>&1") != 0) GTEST_SKIP() << "faketime is not installed";
  const CalendarCase& c = GetParam();
  // faketime preloads its library ahead of ASan's runtime, which ASan refuses unless told.
  CliChild child("/usr/bin/env", {"FAKETIME_DONT_FAKE_MONOTONIC=1", kAsanBehindPreload, "faketime", c.now, kCli,
                                  "--root", m_root.path(), "--quote-only"});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.saw(R"({"msg":11121,"count":4000,)", 20s));
  child.send("chart 600000");
  ASSERT_TRUE(child.saw(R"({"cmd":"chart","result":0})"));
  child.send("view timeshare");
  ASSERT_TRUE(child.saw(R"({"chart":"timeshare","open":"09:30:00","close":"15:00:00","bars":{"count":)", 20s))
      << child.lineWith(R"({"chart":"nodata")");
  std::string line = child.lineWith(R"({"chart":"timeshare")");
  EXPECT_NE(line.find(std::string(R"("first":")") + c.shownDay + " 09:3"), std::string::npos) << line;
  EXPECT_NE(line.find(std::string(R"("last":")") + c.shownDay + " 15:00"), std::string::npos) << line;
  child.quit();
}

INSTANTIATE_TEST_SUITE_P(FixedDates, TimeShareCalendar,
                         ::testing::Values(CalendarCase{"2016-08-14 10:00:00", "20160812"},  // Sunday
                                           CalendarCase{"2016-08-16 09:10:00", "20160815"},  // Tuesday, before the open
                                           CalendarCase{"2016-08-16 10:00:00", "20160816"}),  // Tuesday, open
                         [](const auto& test) { return nameOf(test.param); });

}  // namespace
}  // namespace velmora::testing
