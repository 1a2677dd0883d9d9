// The A-share quote services and the trading calendar against the sandbox's
// HTTP services: the list for the A股 board, polled quotes, K-data of every
// period, the calendar's answers, and a wrong passphrase.
#include <gtest/gtest.h>

#include <atomic>

#include <memory>
#include <set>

#include "client/market/kdata_bars.h"
#include "client/market/quote_service_client.h"
#include "client/market/trading_calendar_client.h"
#include "sandbox/sandbox.h"
#include "tests/integration/http_services_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using market::QuoteServiceClient;

// Starts a sandbox with its HTTP services on system-chosen ports and runs the quote services
// client and the trading calendar against it. SetUp gives each test a fresh sandbox, and the
// client is built from a service config that points at the sandbox's HTTP port. The client's lists
// and quotes arrive on the recording window. K-data comes back either synchronously or through
// sinks and a done callback, and calendar calls answer directly.
sandbox::Options httpOptions() {
  sandbox::Options o;
  // Port 0 lets the system pick a free port; the HTTP one is read back from ports().
  o.gatewayPort = 0;
  o.adminPort = 0;
  o.basePort = 0;
  o.httpPort = 0;
  o.seed = 11;
  o.seeded = true;
  o.simIntervalMs = 0;
  // The client config uses the same passphrase unless a test passes another.
  o.servicePassphrase = kServicePassphrase;
  return o;
}

class SandboxHttpServices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sandbox.start(httpOptions(), &error)) << error;
    // A zero HTTP port means the service did not come up, so the test stops here.
    ASSERT_GT(sandbox.ports().http, 0);
    base = "http://127.0.0.1:" + std::to_string(sandbox.ports().http);
  }
  void TearDown() override {
    window.hub.close();
    client.reset();
  }
  QuoteServiceClient& makeClient(const std::string& passphrase = kServicePassphrase) {
    client =
        std::make_unique<QuoteServiceClient>(window.hub, shell::AppConfig(writeServiceConfig(dir, base, passphrase)));
    return *client;
  }
  market::TradingCalendarClient calendar() {
    return market::TradingCalendarClient(shell::AppConfig(writeServiceConfig(dir, base)));
  }

  sandbox::Sandbox sandbox;
  std::string base;
  TempDir dir;
  RecordingMainWindow window;
  std::unique_ptr<QuoteServiceClient> client;
};

TEST_F(SandboxHttpServices, ListArrivesEmptyFirstThenFillsTheBoard) {
  makeClient().startShareListThread();
  // The second start is ignored: the 100 ms wait below must still end with only two lists.
  client->startShareListThread();  // once only
  ASSERT_TRUE(window.wait([&] { return window.lists.size() >= 2; }));
  EXPECT_TRUE(window.lists[0].empty());
  const auto& list = window.lists[1];
  ASSERT_GE(list.size(), 3000u);
  std::set<std::string> codes;
  for (const auto& item : list) {
    EXPECT_EQ(item.code.size(), 6u) << item.code;
    EXPECT_FALSE(item.name.empty());
    EXPECT_TRUE(item.type == "SH" || item.type == "SZ") << item.type;
    codes.insert(item.code);
  }
  EXPECT_EQ(codes.size(), list.size());
  EXPECT_EQ(list[0].code, "600000");
  // The first entry's index equals the length of the list.
  EXPECT_EQ(list[0].index, std::to_string(list.size()));
  // Chinese names arrive as UTF-8 (two CJK characters and two more).
  EXPECT_EQ(list[0].name.size(), 12u);
  // The predicate never holds, so the wait runs the full 100 ms and gives a stray third list time
  // to appear.
  window.wait([] { return false; }, 100ms);
  EXPECT_EQ(window.lists.size(), 2u);
}

TEST_F(SandboxHttpServices, WrongPassphraseLeavesTheListEmpty) {
  makeClient("wrong~phrase").startShareListThread();
  ASSERT_TRUE(window.wait([&] { return window.lists.size() >= 2; }));
  EXPECT_TRUE(window.lists[0].empty());
  EXPECT_TRUE(window.lists[1].empty());
}

TEST_F(SandboxHttpServices, PolledCodesBecomeQuotesThatMove) {
  auto& c = makeClient();
  c.startShareListThread();
  ASSERT_TRUE(window.wait([&] { return window.lists.size() >= 2 && !window.lists[1].empty(); }));
  // The suspended codes of the list are those the service marks stale.
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < 120; ++i) codes.push_back(window.lists[1][i].code);
  ASSERT_EQ(c.setRealtimeCodes(codes), 0);
  // An empty code set is refused with -1.
  EXPECT_EQ(c.setRealtimeCodes({}), -1);
  ASSERT_TRUE(window.wait([&] { return window.quotes.size() >= codes.size(); }));
  std::size_t stale = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto& q = window.quotes[i];
    EXPECT_EQ(q.latest.code, codes[i]);
    EXPECT_EQ(q.connectionId, 0);
    EXPECT_EQ(q.latest.currentHand, "0");
    // The first quote of each code has no earlier one, so it shows 0 hands and only the last-price
    // flag.
    EXPECT_EQ(q.latest.changeFlags, market::kLastChanged);
    EXPECT_FALSE(q.latest.last.empty());
    EXPECT_FALSE(q.latest.change.empty());
    EXPECT_EQ(q.latest.name, window.lists[1][i].name);
    stale += q.stale;
  }
  EXPECT_GE(stale, 1u);  // one code in 97 is suspended
  // The board re-sends its set every three seconds: later fetches move.
  std::size_t first = window.quotes.size();
  bool moved = false;
  for (int round = 0; round < 6 && !moved; ++round) {
    // Each round waits 1.1 s and re-sends the set, and must bring one more quote per code. Up to
    // six rounds are tried until some quote shows a volume or last-price change.
    window.wait([] { return false; }, 1100ms);
    c.setRealtimeCodes(codes);
    ASSERT_TRUE(window.wait([&] { return window.quotes.size() >= first + codes.size() * (round + 1); }));
    for (std::size_t i = first; i < window.quotes.size(); ++i) {
      const auto& q = window.quotes[i].latest;
      moved = moved || (q.changeFlags & market::kVolumeMoved) != 0 || (q.changeFlags & market::kLastChanged) != 0;
    }
  }
  EXPECT_TRUE(moved);
}

TEST_F(SandboxHttpServices, KDataOfEveryPeriodComesBackInOrder) {
  auto& c = makeClient();
  struct Case {
    int period;
    int count;
    bool intraday;
  };
  for (Case k : {Case{market::kPeriodDay, 30, false}, Case{market::kPeriodWeek, 10, false},
                 Case{market::kPeriodMonth, 6, false}, Case{1, 50, true}, Case{5, 40, true}, Case{15, 20, true},
                 Case{30, 12, true}, Case{60, 8, true}, Case{market::kPeriodDay, 0, false}}) {
    SCOPED_TRACE(k.period);
    auto list = c.fetchKDataSync("600000", k.period, k.count, "20160801", "20160831");
    ASSERT_FALSE(list.bars.empty());
    EXPECT_EQ(list.header[2], std::to_string(k.period));
    // August 2016 holds 23 trading days: a larger count gets them all.
    std::size_t expected = k.period == market::kPeriodDay ? 23u : static_cast<std::size_t>(k.count);
    EXPECT_EQ(list.bars.size(), expected);
    std::string previous;
    int seq = 0;
    for (const auto& bar : list.bars) {
      EXPECT_EQ(bar.sequence, seq++);
      EXPECT_LT(previous, bar.key);
      previous = bar.key;
      // Intraday keys are a compact date, a space and a time with seconds (8 + 1 + 8 = 17
      // characters). From offset 9 is the time, which must fall in the session.
      EXPECT_EQ(bar.key.size(), k.intraday ? 17u : 8u) << bar.key;
      if (k.intraday) {
        EXPECT_TRUE(market::isAShareTradingTime(bar.key.substr(9)));
      }
      EXPECT_EQ(bar.direction, market::barDirection(bar.open, bar.close));
    }
    if (k.period == market::kPeriodDay) {
      EXPECT_EQ(list.bars.front().key, "20160801");
      EXPECT_EQ(list.bars.back().key, "20160831");
    }
  }
  // An empty start date, or an unknown code, yields no bars.
  EXPECT_TRUE(c.fetchKDataSync("600000", 0, 5, "", "20160831").bars.empty());
  EXPECT_TRUE(c.fetchKDataSync("999999", 0, 5, "20160801", "20160831").bars.empty());
}

TEST_F(SandboxHttpServices, AsynchronousKDataHandsBarsToTheCharts) {
  std::mutex lock;
  std::vector<market::KBar> bars;
  market::QuoteServiceSinks sinks;
  // Called from the K-data worker, so the vector is guarded by the same lock the test reads under.
  sinks.barIntake = [&](const market::KBar& b) {
    std::lock_guard guard(lock);
    bars.push_back(b);
  };
  client = std::make_unique<QuoteServiceClient>(window.hub, shell::AppConfig(writeServiceConfig(dir, base)), sinks);
  // An empty code is refused with -1.
  EXPECT_EQ(client->requestKDataAsync("", "day", "5", "", ""), -1);
  std::atomic<int> done{0};
  std::atomic<std::size_t> doneBars{0};
  ASSERT_EQ(client->requestKDataAsync("600001", "week", "4", "", "20160831",
                                      [&](std::optional<std::vector<market::KBar>> answer) {
                                        doneBars = answer ? answer->size() : 0;
                                        ++done;
                                      }),
            0);
  ASSERT_TRUE(window.wait([&] {
    std::lock_guard guard(lock);
    return bars.size() >= 4 && done == 1;
  }));
  // The request's end is told once, after its bars.
  EXPECT_EQ(doneBars.load(), 4u);
  // A job queued on the same worker runs there, off the caller's thread.
  std::atomic<bool> ran{false};
  auto caller = std::this_thread::get_id();
  client->runOnKDataWorker([&](const std::function<bool()>&) { ran = std::this_thread::get_id() != caller; });
  ASSERT_TRUE(window.wait([&] { return ran.load(); }));
  std::lock_guard guard(lock);
  ASSERT_EQ(bars.size(), 4u);
  for (std::size_t i = 1; i < bars.size(); ++i) EXPECT_LT(bars[i - 1].date, bars[i].date);
  EXPECT_EQ(bars.back().code, "600001");
  // A week is named by its last trading day up to the request date.
  EXPECT_EQ(bars[2].date, "2016-08-26");
  EXPECT_EQ(bars[3].date, "2016-08-31");
}

TEST_F(SandboxHttpServices, CalendarAnswersWeekendsHolidaysAndDaysBefore) {
  auto cal = calendar();
  EXPECT_TRUE(cal.isMarketDay("20160815", "ASHARE"));   // a Monday
  EXPECT_FALSE(cal.isMarketDay("20160813", "ASHARE"));  // Saturday
  EXPECT_FALSE(cal.isMarketDay("20160814", ""));        // Sunday
  EXPECT_FALSE(cal.isMarketDay("20161003", "ASHARE"));  // National Day holiday, a Monday
  EXPECT_EQ(cal.tradingDaysBefore("20160815", 3, ""),
            (std::vector<std::string>{"2016-08-12", "2016-08-11", "2016-08-10"}));
  EXPECT_EQ(cal.earliestTradingDayBefore("20160815", 3, ""), "20160810");
  // Over the holiday week: 30 September is the last day before 10 October.
  EXPECT_EQ(cal.earliestTradingDayBefore("20161010", 1, "ASHARE"), "20160930");
  // A malformed date gives no days rather than an error.
  EXPECT_EQ(cal.tradingDaysBefore("2016-13-45", 3, "").size(), 0u);
}

}  // namespace
}  // namespace velmora::testing
