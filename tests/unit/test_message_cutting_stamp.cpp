/*
 * Tests that arrival stamps join the local date with the time of day shifted by the process-wide
 * server clock offset, wrapped into a single day, and that serverTimeOfDay shifts a local
 * "HH:MM:SS" text the same way. OffsetGuard puts the offset back to 0 so that other tests see
 * none.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "client/foundation/server_clock_offset.h"
#include "client/gateway/received_message.h"

using velmora::gateway::arrivalStamp;
namespace shell = velmora::shell;

namespace {

// Restores the process-wide offset after a test.
struct OffsetGuard {
  // The destructor also runs when an ASSERT ends the test early.
  ~OffsetGuard() { shell::setServerClockOffset(0); }
};

std::chrono::system_clock::time_point localTime(int year, int month, int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  // A value of -1 lets mktime decide whether daylight saving applies.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

}  // namespace

// 23:30:10 is 84610 s past midnight. +3600 gives 24:30:10, which wraps to 00:30:10. -84610 gives 0
// and -84611 gives -1, which becomes 23:59:59. Whole days in 86400*3+60 drop out, leaving +60 and
// 23:31:10.
TEST(ArrivalStamp, LocalDateWithTheServerTimeOfDayFoldedIntoOneDay) {
  OffsetGuard guard;
  struct Case {
    int offset;
    const char* stamp;
  } cases[] = {
      {0, "20260305 23:30:10"},
      {3600, "20260305 00:30:10"},    // past midnight; the date stays
      {-84610, "20260305 00:00:00"},  // exactly the start of the day
      {-84611, "20260305 23:59:59"},  // before it: folded forward
      {86400 * 3 + 60, "20260305 23:31:10"},
  };
  auto at = localTime(2026, 3, 5, 23, 30, 10);
  for (const auto& c : cases) {
    shell::setServerClockOffset(c.offset);
    EXPECT_EQ(arrivalStamp(at), c.stamp) << "offset " << c.offset;
  }
}

TEST(ServerTimeOfDay, ConvertsTheLocalText) {
  OffsetGuard guard;
  shell::setServerClockOffset(1);
  EXPECT_EQ(shell::serverTimeOfDay("23:59:59"), "00:00:00");
  shell::setServerClockOffset(-3661);
  // 1800 - 3661 = -1861 s, and adding 86400 gives 84539 s, which is 23:28:59.
  EXPECT_EQ(shell::serverTimeOfDay("00:30:00"), "23:28:59");
  EXPECT_EQ(shell::serverTimeOfDay(""), "22:58:59");  // nothing readable counts as midnight
}
