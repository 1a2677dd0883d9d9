// The quote services client against a scripted HTTP peer: answers that are
// down, slow, HTML, empty, truncated, not base64, garbage after decryption,
// huge; stops and newer code lists that cut a transfer short; the calendar's
// answer rules.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

#include "client/market/kdata_bars.h"
#include "client/market/quote_service_client.h"
#include "client/market/trading_calendar_client.h"
#include "sandbox/http/service_crypto.h"
#include "tests/integration/http_services_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using market::QuoteServiceClient;

// An HTTP peer on an ephemeral port whose answers the test scripts.
class ScriptedHttpPeer {
 public:
  using Script = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Tests the quote services client and the trading calendar against an in-process HTTP peer whose
  // answers each test scripts. The peer records every request as its path and body, then runs the
  // current script, which may stall to imitate a slow service. The fixture builds a client whose
  // service config points at the peer, and finalList starts the share-list thread and returns the
  // second list it emits. Tests count the recorded requests to see how many attempts were made,
  // inspect their bodies, and check the quotes, bars and calendar answers that result.
  ScriptedHttpPeer() {
    m_server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      Script script;
      {
        std::lock_guard lock(m_lock);
        // The request is recorded before the script runs, so a request that later stalls or times
        // out still counts as an attempt.
        m_bodies.push_back(req.path + "?" + req.body);
        // The script is copied under the lock and run outside it. A stalling script therefore
        // blocks neither script() nor bodies(), and a new script takes effect from the next
        // request.
        script = m_script;
      }
      if (script) script(req, res);
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // Listening runs on its own thread. The loop that follows waits until the server reports
    // running, so no request is sent before it can be served.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~ScriptedHttpPeer() {
    // This is set before stopping so that any handler held in stall() returns at once instead of
    // holding up shutdown for its full limit.
    m_releaseAll = true;
    m_server.stop();
    m_thread.join();
  }
  void script(Script s) {
    std::lock_guard lock(m_lock);
    m_script = std::move(s);
  }
  std::vector<std::string> bodies() {
    std::lock_guard lock(m_lock);
    // Returns a copy taken under the lock, while handler threads may still be appending.
    return m_bodies;
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  // Holds an answer back until released or the peer goes.
  void stall(std::chrono::milliseconds most) {
    // Polls every 5 ms and returns at the limit, or as soon as the peer is being torn down.
    auto end = std::chrono::steady_clock::now() + most;
    while (!m_releaseAll && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_lock;
  Script m_script;
  std::vector<std::string> m_bodies;
  // Atomic because the destructor sets it while handler threads read it.
  std::atomic<bool> m_releaseAll{false};
};

void json(httplib::Response& res, const std::string& text) {
  res.set_content(text, "application/json");
}

// A list answer whose "list" the peer seals with the sandbox's own code.
std::string listAnswer(const std::string& plainList) {
  sandbox::http::ServiceCrypto crypto(kServicePassphrase);
  // The sealed text is percent-encoded before it is placed inside the JSON string.
  return R"({"returnCode":200,"list":")" + sandbox::http::percentEncode(crypto.seal(plainList)) + "\"}";
}

std::string timelyItem(const std::string& code, const std::string& price, const std::string& volume) {
  // The name is sent percent-encoded, and the poller test expects it to come out decoded.
  // pre_close is fixed, so only price and volume vary between answers.
  return R"({"code":")" + code + R"(","name":"%E6%B5%8B%E8%AF%95","price":")" + price +
         R"(","pre_close":"10.00","volume":)" + volume + R"(,"status":"1","date":"2016-08-15","time":"10:00:00"})";
}

class QuoteServicesPeer : public ::testing::Test {
 protected:
  void TearDown() override {
    window.hub.close();
    client.reset();
  }
  QuoteServiceClient& makeClient(market::QuoteServiceTiming timing = {}) {
    client = std::make_unique<QuoteServiceClient>(window.hub, shell::AppConfig(writeServiceConfig(dir, peer.base())),
                                                  market::QuoteServiceSinks{}, timing);
    return *client;
  }
  // The list thread's second 11121, after every attempt.
  market::ShareList finalList(market::QuoteServiceTiming timing = {}) {
    makeClient(timing).startShareListThread();
    // Three failing attempts with their timeouts can take long, hence the 40 s bound. If fewer
    // than two lists arrived, an empty list is returned, so the caller's checks fail instead of
    // indexing past the end.
    EXPECT_TRUE(window.wait([&] { return window.lists.size() >= 2; }, 40s));
    return window.lists.size() >= 2 ? window.lists[1] : market::ShareList{};
  }

  // Declared first so it is destroyed last, after the client that sends to it.
  ScriptedHttpPeer peer;
  TempDir dir;
  RecordingMainWindow window;
  std::unique_ptr<QuoteServiceClient> client;
};

struct BadListCase {
  const char* name;
  std::string answer;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const BadListCase& c, std::ostream* os) {
  *os << c.name;
}

class BadListAnswers : public QuoteServicesPeer, public ::testing::WithParamInterface<BadListCase> {};

TEST_P(BadListAnswers, FailEveryAttemptAndLeaveTheBoardEmpty) {
  std::string answer = GetParam().answer;
  peer.script([answer](const auto&, auto& res) { json(res, answer); });
  EXPECT_TRUE(finalList().empty());
  EXPECT_EQ(peer.bodies().size(), 3u);  // three attempts
}

// Each answer fails at a different stage. HTML, empty and truncated bodies fail JSON parsing, and
// a string or 500 returnCode fails the code check. A list that is not base64, or that is base64
// but does not open, fails unsealing. A sealed list cut off mid-element fails parsing after
// opening.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadListAnswers,
    ::testing::Values(BadListCase{"Html", "<html><body>502 Bad Gateway</body></html>"}, BadListCase{"Empty", ""},
                      BadListCase{"Truncated", R"({"returnCode":200,"list":"abc)"},
                      BadListCase{"ReturnCodeAsString", R"({"returnCode":"200","list":"[]"})"},
                      BadListCase{"ReturnCode500", R"({"returnCode":500,"returnMsg":"down"})"},
                      BadListCase{"NotBase64", R"({"returnCode":200,"list":"%%%not*base64"})"},
                      BadListCase{"GarbageAfterDecryption", R"({"returnCode":200,"list":"QUJDREVGR0hJSktMTU5PUA=="})"},
                      BadListCase{"TruncatedListJson", listAnswer(R"([{"index":"1","code":"600000",)")}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(QuoteServicesPeer, ListKeepsCompleteElementsAndFailsOver) {
  std::atomic<int> calls{0};
  peer.script([&](const auto&, auto& res) {
    // The first attempt fails; the second answers.
    if (calls++ == 0) return json(res, "<html/>");
    // The first element is complete and kept. The second has only index and code and is dropped.
    // The third has an integer index and is kept with an empty index, which gives two entries.
    json(res, listAnswer(R"([{"index":"2","code":"600000","name":"浦发","type":"SH"},)"
                         R"({"index":"1","code":"600001"},)"
                         R"({"index":1,"code":"600002","name":"乙","type":"SH"}])"));
  });
  auto list = finalList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "浦发");
  EXPECT_EQ(list[1].index, "");  // not a string
  EXPECT_EQ(list[1].code, "600002");
  auto bodies = peer.bodies();
  // Only the failed first attempt and the successful second are made; nothing is retried after
  // success.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(bodies[0].starts_with("/services/sharesListAll?token=")) << bodies[0];
  EXPECT_TRUE(bodies[0].ends_with("&type=CSM")) << bodies[0];
}

TEST_F(QuoteServicesPeer, ListWithoutListMemberIsEmptyWithoutRetry) {
  // A well-formed answer with no list is taken as an empty board rather than a failure, so it is
  // not retried.
  peer.script([](const auto&, auto& res) { json(res, R"({"returnCode":200})"); });
  EXPECT_TRUE(finalList().empty());
  EXPECT_EQ(peer.bodies().size(), 1u);
}

TEST_F(QuoteServicesPeer, HugeListsAndNamesArriveWhole) {
  std::string items = "[";
  for (int i = 0; i < 200000; ++i) {
    if (i > 0) items += ",";
    items += R"({"index":")" + std::to_string(i) + R"(","code":")" + std::to_string(100000 + i) +
             R"(","name":"N","type":"SZ"})";
  }
  // That is 200000 small items plus one whose name is 2^20 bytes, 200001 in all. The checks show
  // that neither the element count nor the size of one element is cut.
  items += R"(,{"index":"x","code":"big","name":")" + std::string(1 << 20, 'n') + R"(","type":"SZ"}])";
  std::string answer = listAnswer(items);
  peer.script([&answer](const auto&, auto& res) { json(res, answer); });
  auto list = finalList();
  ASSERT_EQ(list.size(), 200001u);
  EXPECT_EQ(list.back().name.size(), 1u << 20);
}

TEST_F(QuoteServicesPeer, ServiceDownOrSlowFailsWithinTheTimeouts) {
  market::QuoteServiceTiming timing;
  // Each attempt is cut off at 300 ms while the peer holds its answer for 2 s, so all three
  // attempts fail by timeout.
  timing.timeouts.total = 300ms;
  peer.script([this](const auto&, auto& res) {
    peer.stall(2s);
    json(res, listAnswer("[]"));
  });
  EXPECT_TRUE(finalList(timing).empty());
  EXPECT_EQ(peer.bodies().size(), 3u);

  // Nothing listens at the address.
  TempDir other;
  // Nothing accepts connections on port 1. This client shares the window, so its two lists, the
  // empty first one and the empty final one, are counted from the current size.
  QuoteServiceClient down(window.hub, shell::AppConfig(writeServiceConfig(other, "http://127.0.0.1:1")));
  std::size_t before = window.lists.size();
  down.startShareListThread();
  ASSERT_TRUE(window.wait([&] { return window.lists.size() >= before + 2; }));
  EXPECT_TRUE(window.lists.back().empty());
}

TEST_F(QuoteServicesPeer, PollerSendsTheJoinedCodesAndKeepsGoingAfterFailures) {
  std::atomic<int> calls{0};
  peer.script([&](const auto&, auto& res) {
    int n = calls++;
    // The first three answers carry a list that is not an array and yield no quotes. From the
    // fourth on, each answer holds one item at a fixed price.
    if (n < 3) return json(res, R"({"returnCode":200,"list":"not an array"})");  // the first set fails
    json(res, R"({"returnCode":200,"list":[)" + timelyItem("600000", "10.50", n == 3 ? "1200" : "1500") + "]}");
  });
  auto& c = makeClient();
  std::vector<std::string> codes;
  for (int i = 0; i < 30; ++i) codes.push_back(std::to_string(600000 + i));
  ASSERT_EQ(c.setRealtimeCodes(codes), 0);
  ASSERT_TRUE(window.wait([&] { return peer.bodies().size() >= 3; }));
  auto first = peer.bodies()[0];
  // Thirty codes joined by commas contain 29 commas and no trailing one.
  std::string joined = first.substr(first.find("&codes=") + 7);
  EXPECT_EQ(std::count(joined.begin(), joined.end(), ','), 29);
  EXPECT_FALSE(joined.ends_with(","));
  EXPECT_TRUE(window.quotes.empty());

  c.setRealtimeCodes({"600000"});
  ASSERT_TRUE(window.wait([&] { return window.quotes.size() >= 1; }));
  c.setRealtimeCodes({"600000"});
  ASSERT_TRUE(window.wait([&] { return window.quotes.size() >= 2; }));
  EXPECT_EQ(window.quotes[0].latest.name, "测试");
  // The volume goes from 1200 to 1500. The first quote has no earlier volume and shows 0 hands;
  // the second shows 1500 − 1200 = 300. Only the volume flag is set, because the price stays at
  // 10.50.
  EXPECT_EQ(window.quotes[0].latest.currentHand, "0");
  EXPECT_EQ(window.quotes[1].latest.currentHand, "300");
  EXPECT_EQ(window.quotes[1].latest.changeFlags, market::kVolumeMoved);
}

TEST_F(QuoteServicesPeer, NewCodeListCutsTheTransferShortAndIsFetchedNext) {
  peer.script([this](const httplib::Request& req, httplib::Response& res) {
    // Any request naming the old code is held, while a request for the new code is answered at
    // once.
    if (req.body.find("codes=600000") != std::string::npos) peer.stall(8s);  // the old list hangs
    json(res, R"({"returnCode":200,"list":[)" + timelyItem("000001", "5.00", "100") + "]}");
  });
  auto& c = makeClient();
  c.setRealtimeCodes({"600000"});
  ASSERT_TRUE(window.wait([&] { return peer.bodies().size() >= 1; }));
  auto started = std::chrono::steady_clock::now();
  // Switching codes while the old request is held must abandon it and fetch the new list next.
  c.setRealtimeCodes({"000001"});
  ASSERT_TRUE(window.wait([&] { return window.quotes.size() >= 1; }));
  // Well before the stalled answer would have come (8 s) or timed out (10 s).
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_EQ(window.quotes[0].latest.code, "000001");
  auto bodies = peer.bodies();
  EXPECT_NE(bodies.back().find("codes=000001"), std::string::npos);
}

TEST_F(QuoteServicesPeer, StopCutsATransferInFlightShort) {
  peer.script([this](const auto&, auto& res) {
    peer.stall(8s);
    json(res, R"({"returnCode":200,"list":[]})");
  });
  auto& c = makeClient();
  c.setRealtimeCodes({"600000"});
  c.requestKDataAsync("600000", "day", "10", "20160801", "20160831");
  ASSERT_TRUE(window.wait([&] { return peer.bodies().size() >= 2; }));
  EXPECT_TRUE(c.realtimeRunning());
  auto started = std::chrono::steady_clock::now();
  // Timing the join measures how long both stops take together while the peer holds each transfer
  // for 8 s.
  std::thread stopper([&] {
    c.stopRealtime();
    c.stopKData();
  });
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_FALSE(c.realtimeRunning());
  EXPECT_FALSE(c.kDataRunning());
}

TEST_F(QuoteServicesPeer, KDataSendsTheBodyOfItsType) {
  peer.script([](const auto&, auto& res) {
    // The first element is a JSON string holding an object, not an object itself. The weekly count
    // of four shows that it is parsed too.
    json(res, R"({"returnCode":200,"list":[)"
              R"("{\"date\":\"2016-08-15\",\"time\":\"11:31\",\"openPrice\":\"9.80\",\"closePrice\":\"10.20\"}",)"
              R"({"date":"2016-08-15","time":"11:30","openPrice":"10.20","closePrice":"9.80","volume":700},)"
              R"({"date":"2016-08-15","time":"12:00","openPrice":"1","closePrice":"1"},)"
              R"({"date":"2016-08-15","time":"09:30","openPrice":"9.80","closePrice":"10.20"}]})");
  });
  auto& c = makeClient();
  auto week = c.fetchKDataSync("600000", market::kPeriodWeek, 0, "20160101", "20160815");
  // Period 1 with count 100 asks for one-minute bars with start and end dates. The weekly
  // request's count of 0 becomes size=all with only a request date.
  auto minutes = c.fetchKDataSync("600000", 1, 100, "20160815", "20160815");
  auto bodies = peer.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(bodies[0].starts_with("/services/sharesKData?code=600000&token=")) << bodies[0];
  EXPECT_TRUE(bodies[0].ends_with("&type=week&size=all&requestDate=20160815")) << bodies[0];
  EXPECT_EQ(bodies[0].find("startDate"), std::string::npos);
  EXPECT_TRUE(bodies[1].ends_with("&type=minute1&size=100&startDate=20160815&endDate=20160815")) << bodies[1];
  // Weekly bars keep every bar, in time order.
  EXPECT_EQ(week.count(), 4u);
  // Minute bars: 09:30 and 11:30 are in the session, 11:31 and 12:00 are not.
  ASSERT_EQ(minutes.count(), 2u);
  // The key joins the compact date and the time with seconds. This bar opens at 9.80 and closes at
  // 10.20, so it is an up bar.
  EXPECT_EQ(minutes.bars[0].key, "20160815 09:30:00");
  EXPECT_EQ(minutes.bars[0].direction, market::BarDirection::Up);
  EXPECT_EQ(minutes.bars[1].key, "20160815 11:30:00");
  EXPECT_EQ(minutes.bars[1].volume, "700");
  // Sequence numbers follow time order among the kept bars: 09:30 is 0 and 11:30 is 1.
  EXPECT_EQ(minutes.bars[1].sequence, 1);
}

// The calendar's answer rules, by answer text.
struct CalendarCase {
  const char* name;
  std::string answer;
  bool marketDay;
  std::vector<std::string> dates;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const CalendarCase& c, std::ostream* os) {
  *os << c.name;
}

class CalendarAnswers : public QuoteServicesPeer, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(CalendarAnswers, FollowTheAnswerRules) {
  std::string answer = GetParam().answer;
  peer.script([answer](const auto&, auto& res) { json(res, answer); });
  market::TradingCalendarClient cal(shell::AppConfig(writeServiceConfig(dir, peer.base())));
  EXPECT_EQ(cal.isMarketDay("20160815", "ASHARE"), GetParam().marketDay);
  EXPECT_EQ(cal.tradingDaysBefore("20160815", 3, ""), GetParam().dates);
}

// The calendar accepts only the string returnCode "200": the same answer with integer 200 is not a
// market day. Dates in "code" are read even with no returnCode, skipping elements without a date,
// but not under integer 500. A "code" of false means no dates.
INSTANTIATE_TEST_SUITE_P(
    Answers, CalendarAnswers,
    ::testing::Values(CalendarCase{"StringCodeAndY", R"({"returnCode":"200","status":"Y"})", true, {}},
                      CalendarCase{"StringCodeAndN", R"({"returnCode":"200","status":"N"})", false, {}},
                      CalendarCase{"IntegerCodeAndY", R"({"returnCode":200,"status":"Y"})", false, {}},
                      CalendarCase{"CodeFalse", R"({"returnCode":200,"code":"false"})", false, {}},
                      CalendarCase{"NotJson", "<html/>", false, {}},
                      CalendarCase{
                          "OtherIntegerCode", R"({"returnCode":500,"code":"[{\"date\":\"2016-08-12\"}]"})", false, {}},
                      CalendarCase{"Dates",
                                   R"({"code":"[{\"date\":\"2016-08-12\"},{\"date\":\"2016-08-11\"},{\"x\":1},)"
                                   R"({\"date\":\"2016-08-10\"}]"})",
                                   false,
                                   {"2016-08-12", "2016-08-11", "2016-08-10"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(QuoteServicesPeer, CalendarRequestsAreSealedWithThePassphrase) {
  peer.script([](const auto&, auto& res) { json(res, R"({"returnCode":"200","status":"Y"})"); });
  market::TradingCalendarClient cal(shell::AppConfig(writeServiceConfig(dir, peer.base())));
  ASSERT_TRUE(cal.isMarketDay("20160815", "ASHARE"));
  cal.tradingDaysBefore("20160815", 45, "");
  auto bodies = peer.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  sandbox::http::ServiceCrypto crypto(kServicePassphrase);
  auto open = [&](const std::string& body) {
    // The sealed request follows "?code=" and is URL-decoded before opening. A body that fails to
    // open compares as "?".
    std::string field = body.substr(body.find("?code=") + 6);
    return crypto.open(httplib::detail::decode_url(field, false)).value_or("?");
  };
  EXPECT_TRUE(bodies[0].starts_with("/services/validateMarketDay?code="));
  EXPECT_EQ(open(bodies[0]), R"({"date": "20160815", "type": "ASHARE"})");
  EXPECT_TRUE(bodies[1].starts_with("/services/marketCalendar?code="));
  EXPECT_EQ(open(bodies[1]), R"({"date": "20160815", "day": 45, "type": ""})");
}

TEST_F(QuoteServicesPeer, EarliestTradingDayRules) {
  // All listed dates lie before "now" (2016-08-20): the earliest wins.
  peer.script([](const auto&, auto& res) {
    json(res, R"({"code":"[{\"date\":\"2016-08-12\"},{\"date\":\"2016-08-10\"},{\"date\":\"2016-08-11\"}]"})");
  });
  // Builds a clock fixed at noon of the given day, passed to the calendar as its third constructor
  // argument.
  auto at = [](const char* date) { return [t = market::localDayStart(date) + 12 * 3600] { return t; }; };
  market::TradingCalendarClient cal(shell::AppConfig(writeServiceConfig(dir, peer.base())), {}, at("20160820"));
  EXPECT_EQ(cal.earliestTradingDayBefore("20160815", 3, ""), "20160810");
  // None lies before "now": the first listed date.
  market::TradingCalendarClient early(shell::AppConfig(writeServiceConfig(dir, peer.base())), {}, at("20160801"));
  EXPECT_EQ(early.earliestTradingDayBefore("20160815", 3, ""), "20160812");
  // No dates ("code" false): calendar days back, weekends included.
  peer.script([](const auto&, auto& res) { json(res, R"({"returnCode":200,"code":"false"})"); });
  // Counting 45 calendar days back from the 15th, after a 31-day month: 15 days reach that month's
  // last day, and 30 more reach its 1st.
  EXPECT_EQ(cal.earliestTradingDayBefore("20160815", 45, ""), "20160701");
}

}  // namespace
}  // namespace velmora::testing
