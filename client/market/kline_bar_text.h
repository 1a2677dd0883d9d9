#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/market/bar_list.h"

namespace velmora::market {

// The dates and times a K-line request asked for. Dates are yyyymmdd
// integers; minutes are minutes of the day (0..1439).
struct KLineRange {
  int firstDate = 0;
  int lastDate = 0;
  int firstMinute = 0;
  int lastMinute = 24 * 60 - 1;
};

// Calendar dates from first to last, inclusive, as yyyymmdd texts. Empty
// when either is not a valid date or first is after last; at most ~20 years.
std::vector<std::string> calendarDates(int firstDate, int lastDate);

// The K-line service's day-bar text: one bar per line, "yyyymmdd open close
// high low volume". Lines holding `today` (yyyymmdd) are skipped: today's bar
// comes from the live quote. Each line must hold an expected date after the
// one the previous accepted line held; other lines are skipped.
BarList parseDayBars(std::string_view result, const KLineRange& range, std::string_view today);

// The minute-bar text: "yyyymmdd HH:MM[:SS] open close high low volume" per
// line; keys "yyyymmdd HH:MM". Bars outside the range or earlier than the
// previous kept bar are skipped. `period` goes into header[2].
BarList parseMinuteBars(std::string_view result, const KLineRange& range, int period);

}  // namespace velmora::market
