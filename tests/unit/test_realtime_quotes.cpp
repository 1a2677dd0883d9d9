// Real-time items become quotes: change, percent, current hand, change flags,
// stale suspended codes, the depth order; the A-share session clock; the
// answers' value rules.
#include <gtest/gtest.h>

#include "client/market/kdata_bars.h"
#include "client/market/quote_service_answers.h"
#include "client/market/realtime_quote_converter.h"
#include "tests/support/param_name.h"

namespace velmora::market {
namespace {

using F = RealtimeField;

// A minimal status-1 item dated 2016-08-15 at 10:01:02; depth and the other fields stay empty.
RealtimeItem item(const std::string& code, const std::string& price, const std::string& preClose,
                  const std::string& volume) {
  RealtimeItem i;
  i[F::code] = code;
  i[F::price] = price;
  i[F::pre_close] = preClose;
  i[F::volume] = volume;
  i[F::date] = "2016-08-15";
  i[F::time] = "10:01:02";
  i[F::status] = "1";
  return i;
}

TEST(RealtimeQuoteConverter, FirstThenNextQuoteOfACode) {
  RealtimeQuoteConverter converter;
  auto first = converter.convert(item("600000", "10.50", "10.00", "1200"));
  // The stamp joins the date without dashes to the time: "20160815 10:01:02".
  EXPECT_EQ(first.latest.stamp, "20160815 10:01:02");
  // With nothing remembered for the code, the current hand is 0 and the price counts as changed.
  EXPECT_EQ(first.latest.currentHand, "0");
  EXPECT_EQ(first.latest.changeFlags, kLastChanged);
  // Change is 10.50 - 10.00 = 0.5 and percent is 0.5 / 10.00 * 100 = 5, both printed with six
  // decimals.
  EXPECT_EQ(first.latest.change, "0.500000");
  EXPECT_EQ(first.latest.changePercent, "5.000000");
  EXPECT_EQ(first.latest.pending, 1);
  EXPECT_EQ(first.stale, 0);
  ASSERT_EQ(first.ticks.size(), 1u);
  EXPECT_EQ(first.ticks[0], first.latest);
  // convert compares against what remember stored, so the next volume is measured from 1200.
  converter.remember(first.latest);

  auto next = converter.convert(item("600000", "10.50", "10.00", "1500"));
  // 1500 - 1200 = 300; the price is unchanged, so only the volume flag is set.
  EXPECT_EQ(next.latest.currentHand, "300");
  EXPECT_EQ(next.latest.changeFlags, kVolumeMoved);
  converter.remember(next.latest);
  // The volume drops from 1500 to 1400, so no hand is reported, while the price moves from 10.50
  // to 10.60.
  auto moved = converter.convert(item("600000", "10.60", "10.00", "1400"));  // volume fell: no hand
  EXPECT_EQ(moved.latest.currentHand, "0");
  EXPECT_EQ(moved.latest.changeFlags, kLastChanged);
}

TEST(RealtimeQuoteConverter, ChangeRulesForZeroAndMissingPrices) {
  RealtimeQuoteConverter converter;
  // A zero previous close gives change = price, and no percent at all, so nothing is divided by
  // zero.
  auto zero = converter.convert(item("1", "10.20", "0", "0")).latest;
  EXPECT_EQ(zero.change, "10.200000");
  EXPECT_EQ(zero.changePercent, "");
  // Without a price, neither change nor percent can be worked out, and both stay empty.
  auto missing = converter.convert(item("2", "", "10.00", "0")).latest;
  EXPECT_EQ(missing.change, "");
  EXPECT_EQ(missing.changePercent, "");
  auto suspended = item("3", "9.00", "9.00", "0");
  // Status 3 makes the quote stale.
  suspended[F::status] = "3";
  EXPECT_EQ(converter.convert(suspended).stale, 1);
}

TEST(RealtimeQuoteConverter, LevelsAndDepthRecordOrder) {
  RealtimeItem i = item("600000", "10", "10", "1");
  for (int level = 1; level <= 5; ++level) {
    // Ask and bid fields each alternate price and volume, so level n sits 2*(n-1) after the
    // level-1 field.
    i.values[static_cast<std::size_t>(F::a1_p) + 2 * (level - 1)] = "a" + std::to_string(level) + "p";
    i.values[static_cast<std::size_t>(F::a1_v) + 2 * (level - 1)] = "a" + std::to_string(level) + "v";
    i.values[static_cast<std::size_t>(F::b1_p) + 2 * (level - 1)] = "b" + std::to_string(level) + "p";
    i.values[static_cast<std::size_t>(F::b1_v) + 2 * (level - 1)] = "b" + std::to_string(level) + "v";
  }
  auto q = RealtimeQuoteConverter().convert(i).latest;
  // levels holds the five ask price/volume pairs in slots 0..9 and the bid pairs in 10..19, with
  // level 1 first each time.
  EXPECT_EQ(q.levels[0], "a1p");
  EXPECT_EQ(q.levels[9], "a5v");
  EXPECT_EQ(q.levels[10], "b1p");
  EXPECT_EQ(q.levels[19], "b5v");
  EXPECT_EQ(q.askPrice, "a1p");
  EXPECT_EQ(q.bidVolume, "b1v");
  auto depth = depthRecordOf(i);
  // The depth record lists asks from level 5 down to 1 and bids from 1 up to 5.
  EXPECT_EQ(depth.askPrices, (std::array<std::string, 5>{"a5p", "a4p", "a3p", "a2p", "a1p"}));
  EXPECT_EQ(depth.askVolumes[4], "a1v");
  EXPECT_EQ(depth.bidPrices, (std::array<std::string, 5>{"b1p", "b2p", "b3p", "b4p", "b5p"}));
  EXPECT_EQ(depth.bidVolumes[0], "b1v");
}

struct TimeCase {
  const char* text;
  bool trading;
};

// Gives each case a readable gtest name instead of raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) {
  *os << velmora::testing::spelledName(c.text);
}

class AShareTradingTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(AShareTradingTime, SessionsIncludeTheirEnds) {
  EXPECT_EQ(isAShareTradingTime(GetParam().text), GetParam().trading) << GetParam().text;
}

// Both sessions include their ends, 09:30 to 11:30 and 13:00 to 15:00. Seconds and a leading date
// are accepted, while an empty, truncated, colon-less or non-digit time is not trading.
INSTANTIATE_TEST_SUITE_P(Times, AShareTradingTime,
                         ::testing::Values(TimeCase{"09:29", false}, TimeCase{"09:30", true}, TimeCase{"11:30", true},
                                           TimeCase{"11:31", false}, TimeCase{"12:00", false}, TimeCase{"13:00", true},
                                           TimeCase{"15:00", true}, TimeCase{"15:01", false},
                                           TimeCase{"10:15:59", true}, TimeCase{"2016-08-15 14:00:00", true},
                                           TimeCase{"10:15:", false}, TimeCase{"1015", false}, TimeCase{"", false},
                                           TimeCase{"ab:cd", false}),
                         [](const auto& test) { return velmora::testing::spelledName(test.param.text); });

TEST(KDataRequests, PeriodsSizesAndBodies) {
  // Known minute counts map to their names. A negative count maps to "minute1", and 0 or an
  // unlisted count such as 3 maps to "day".
  const std::pair<int, const char*> types[] = {{1, "minute1"},   {-100, "minute1"}, {5, "minute5"}, {15, "minute15"},
                                               {30, "minute30"}, {60, "hour1"},     {5040, "week"}, {43200, "month"},
                                               {0, "day"},       {3, "day"}};
  for (auto [period, type] : types) EXPECT_EQ(kDataTypeForPeriod(period), type) << period;
  // Zero or a negative size asks for all bars.
  EXPECT_EQ(kDataSize(0), "all");
  EXPECT_EQ(kDataSize(-3), "all");
  EXPECT_EQ(kDataSize(120), "120");
  // A size of "all" sends only the end date as requestDate; a numeric size sends startDate and
  // endDate instead.
  EXPECT_EQ(kDataRequestBody({"600000", "month", "all", "20160101", "20160815"}, "T"),
            "code=600000&token=T&type=month&size=all&requestDate=20160815");
  EXPECT_EQ(kDataRequestBody({"600000", "minute5", "9", "20160101", "20160815"}, "T"),
            "code=600000&token=T&type=minute5&size=9&startDate=20160101&endDate=20160815");
}

TEST(KDataBars, DailyKeepsEveryBarAndDirectionComparesNumbers) {
  std::vector<KBar> bars(3);
  bars[0].date = "2016-08-12";
  bars[0].time = "23:00";
  bars[0].openPrice = "9.80";
  bars[0].closePrice = "10.20";
  bars[1].date = "2016-08-15";
  bars[1].openPrice = "10.20";
  bars[1].closePrice = "9.80";
  bars[2].date = "2016-08-16";
  bars[2].openPrice = "10";
  bars[2].closePrice = "10.00";
  // A daily bar list keeps all three bars, even the first one with a 23:00 time.
  auto list = buildBarList(bars, kPeriodDay);
  ASSERT_EQ(list.count(), 3u);
  EXPECT_EQ(list.header[2], "0");
  // The key is the date without dashes.
  EXPECT_EQ(list.bars[0].key, "20160812");
  EXPECT_EQ(list.bars[0].direction, BarDirection::Up);
  EXPECT_EQ(list.bars[1].direction, BarDirection::Down);
  // "10" and "10.00" compare as equal numbers, not as different texts.
  EXPECT_EQ(list.bars[2].direction, BarDirection::Equal);
}

TEST(QuoteServiceAnswers, MemberValueRulesAndOrder) {
  auto items = decodeRealtimeAnswer(
      R"({"returnCode":200,"list":[{"name":"%E6%B5%8B+1","price":10.5,"volume":4000000000,"open":null,"code":"1"},{}]})");
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 2u);
  // Percent escapes are decoded while '+' is kept as is: "测+1".
  EXPECT_EQ((*items)[0][F::name], "测+1");
  // Prices are printed with six decimals, volumes as whole numbers even past the int range, and
  // null becomes empty.
  EXPECT_EQ((*items)[0][F::price], "10.500000");
  EXPECT_EQ((*items)[0][F::volume], "4000000000");  // past the int range, whole
  EXPECT_EQ((*items)[0][F::open], "");
  // An empty object still yields an item, with every field empty.
  EXPECT_EQ((*items)[1][F::code], "");
  // A list that is not an array fails the whole answer, and so does a non-integer returnCode.
  EXPECT_FALSE(decodeRealtimeAnswer(R"({"returnCode":200,"list":{}})"));
  EXPECT_FALSE(decodeRealtimeAnswer(R"({"returnCode":200.0,"list":[]})"));

  // Bars come as JSON objects or as strings holding JSON; the second argument supplies each bar's
  // code.
  auto bars = decodeKDataAnswer(
      R"({"returnCode":200,"list":[{"date":"2016-08-15","time":"13:00"},"{\"date\":\"2016-08-15\",\"time\":\"09:31\"}",)"
      R"({"date":"2016-08-12","time":"14:59:00"},"not json"]})",
      "600000");
  ASSERT_TRUE(bars.has_value());
  ASSERT_EQ(bars->size(), 4u);
  // Text that is not JSON is a bar of empty texts, first in time order.
  EXPECT_EQ((*bars)[0].date, "");
  EXPECT_EQ((*bars)[1].date, "2016-08-12");
  EXPECT_EQ((*bars)[2].time, "09:31");
  EXPECT_EQ((*bars)[3].time, "13:00");
  EXPECT_EQ((*bars)[3].code, "600000");
}

}  // namespace
}  // namespace velmora::market
