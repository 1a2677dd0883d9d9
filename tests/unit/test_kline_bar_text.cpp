/*
 * Checks the text parsers for bar data. parseDayBars and parseMinuteBars turn whitespace-separated
 * lines into bars keyed by date, or by date and minute. They keep only lines that fit the grammar,
 * fall inside the given range and move forward in time. calendarDates lists the days between two
 * YYYYMMDD numbers.
 */
#include <gtest/gtest.h>

#include "client/market/kline_bar_text.h"

using namespace velmora::market;

namespace {

// Reduces a parse to its bar keys, so the cases compare only which lines survived.
std::vector<std::string> keys(const BarList& list) {
  std::vector<std::string> out;
  for (const auto& b : list.bars) out.push_back(b.key);
  return out;
}

TEST(KLineBarText, DatedLineReadsOpenCloseHighLowVolumeAndTheDirection) {
  // After the date come open, close, high, low and volume. The direction compares close with open:
  // 10.5 to 10.2 is Down, 7 to 7 is Equal.
  BarList list = parseDayBars("20170301 10.5 10.2 10.8 10.1 300\n20170302 9.5 10.1 10.3 9.4 120\n20170303 7 7 7 7 1",
                              {20170301, 20170310}, "20170317");
  ASSERT_EQ(list.count(), 3u);
  const BarNode& first = list.bars[0];
  EXPECT_EQ(first.key, "20170301");
  EXPECT_EQ(first.open, "10.5");
  EXPECT_EQ(first.close, "10.2");
  EXPECT_EQ(first.high, "10.8");
  EXPECT_EQ(first.low, "10.1");
  EXPECT_EQ(first.volume, "300");
  EXPECT_EQ(first.direction, BarDirection::Down);
  // 9.5 against 10.1: compared as numbers, not as texts.
  EXPECT_EQ(list.bars[1].direction, BarDirection::Up);
  EXPECT_EQ(list.bars[2].direction, BarDirection::Equal);
  // The third bar has sequence 2, its zero-based place in the list.
  EXPECT_EQ(list.bars[2].sequence, 2);
  EXPECT_EQ(list.header[2], "0");
}

struct DayCase {
  const char* name;
  const char* text;
  std::vector<std::string> keys;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const DayCase& c, std::ostream* os) {
  *os << c.name;
}

class DayBarLines : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayBarLines, KeepOnlyWhatTheGrammarAndTheDateWalkAllow) {
  // The range is 1 to 10 March 2017 and today is 6 March, so a line dated 6 March is dropped along
  // with dates outside the range.
  EXPECT_EQ(keys(parseDayBars(GetParam().text, {20170301, 20170310}, "20170306")), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayBarLines,
    ::testing::Values(DayCase{"SameDateTwiceKeepsTheFirst",
                              "20170301 1 2 3 0 5\n20170301 1 2 3 0 6\n20170302 1 2 3 0 7",
                              {"20170301", "20170302"}},
                      DayCase{
                          "EarlierDateAfterALaterOneIsSkipped", "20170303 1 2 3 0 5\n20170302 1 2 3 0 6", {"20170303"}},
                      DayCase{"TodayIsSkipped", "20170305 1 2 3 0 5\n20170306 1 2 3 0 6", {"20170305"}},
                      DayCase{"DateOutsideTheRangeIsSkipped", "20170228 1 2 3 0 5\n20170311 1 2 3 0 6", {}},
                      DayCase{"LettersMakeTheLineIgnored", "20170301 1 2 x 0 5\n20170302 1 2 3 0 5", {"20170302"}},
                      DayCase{"TooFewFields", "20170301 1 2 3 0\n", {}},
                      DayCase{"BlanksAndCarriageReturnsTrimmed", "  20170301 1 2 3 0 5 \r\n\n", {"20170301"}},
                      DayCase{"DateFoundInsideTheLine", "--20170301 1 2 3 0 5", {"20170301"}},
                      DayCase{"EmptyText", "", {}}),
    [](const ::testing::TestParamInfo<DayCase>& p) { return std::string(p.param.name); });

TEST(KLineBarText, MinuteBarsKeepTheRangeAndTheOrder) {
  const char* text =
      "20170301 09:29 1 1 1 1 1\n"  // before the first minute
      "20170301 09:30 1 2 3 0 10\n"
      "20170301 09:31:00 2 1 3 0 11\n"
      "20170301 09:30 1 1 1 1 1\n"  // earlier than the previous bar
      "20170302 15:00 3 3 3 3 12\n"
      "20170302 15:01 3 3 3 3 13\n"  // after the last minute
      "20170302 9:30 1 1 1 1 1\n";   // time unreadable
  // The range is 1 to 2 March with minutes 570 (09:30) to 900 (15:00). A seconds suffix is cut
  // from the key, and a one-digit hour fails the time grammar.
  BarList list = parseMinuteBars(text, {20170301, 20170302, 9 * 60 + 30, 15 * 60}, 1);
  EXPECT_EQ(keys(list), (std::vector<std::string>{"20170301 09:30", "20170301 09:31", "20170302 15:00"}));
  EXPECT_EQ(list.bars[1].open, "2");
  EXPECT_EQ(list.bars[1].volume, "11");
  EXPECT_EQ(list.header[2], "1");
}

TEST(KLineBarText, CalendarDatesCrossMonthsAndRejectBadDates) {
  // The range crosses the 2024 leap day. 20240230 is no calendar day and gives nothing rather than
  // rolling into March, and a start after the end or non-dates such as 0 and -5 also give an empty
  // list.
  EXPECT_EQ(calendarDates(20240228, 20240301), (std::vector<std::string>{"20240228", "20240229", "20240301"}));
  EXPECT_TRUE(calendarDates(20240230, 20240301).empty());
  EXPECT_TRUE(calendarDates(20240302, 20240301).empty());
  EXPECT_TRUE(calendarDates(0, -5).empty());
}

}  // namespace
