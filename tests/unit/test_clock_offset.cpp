/*
 * Checks the server clock code. clockOffset takes the server's time of day and the local times of
 * day just before and after the query, measures against the midpoint of the round trip, and gives
 * the seconds to add to local time. readServerClock parses a dated server timestamp into a
 * yyyymmdd date and an offset. serverClockStatusText applies the offset set by
 * setServerClockOffset to a local time.
 */
#include <gtest/gtest.h>

#include "client/deploy/server_clock.h"
#include "client/foundation/server_clock_offset.h"
#include "servertime/clock_offset.h"

using namespace velmora;

namespace {

struct OffsetCase {
  const char* name;
  const char* server;
  const char* before;
  const char* after;
  int offset;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << c.name;
}

class ClockOffsetCases : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ClockOffsetCases, GivesTheOffset) {
  const auto& c = GetParam();
  EXPECT_EQ(servertime::clockOffset(servertime::secondsOfDay(c.server), servertime::secondsOfDay(c.before),
                                    servertime::secondsOfDay(c.after)),
            c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, ClockOffsetCases,
    ::testing::Values(OffsetCase{"HalfTheRoundTrip", "09:30:15", "09:30:05", "09:30:07", 9},
                      OffsetCase{"ServerTenMinutesBehind", "09:20:05", "09:30:05", "09:30:05", -600},
                      OffsetCase{"OddRoundTripRoundsDown", "12:00:10", "12:00:00", "12:00:03", 9},
                      // The query spans local midnight: two seconds, not a day.
                      OffsetCase{"QuerySpansMidnight", "00:00:03", "23:59:59", "00:00:01", 3},
                      // The server's day already began, the local one not yet.
                      OffsetCase{"ServerPastMidnight", "00:00:04", "23:59:55", "23:59:55", 9},
                      OffsetCase{"ServerBeforeMidnight", "23:55:00", "00:05:00", "00:05:00", -600}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ServerClockReading, DateDigitsAndOffsetFromTheResult) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 2016-11-04 09:30:05; with the reply 2
  // seconds later the midpoint is 09:30:06, giving an offset of 9.
  local.tm_year = 116;
  local.tm_mon = 10;
  local.tm_mday = 4;
  local.tm_hour = 9;
  local.tm_min = 30;
  local.tm_sec = 5;
  local.tm_isdst = -1;
  std::time_t t0 = std::mktime(&local);
  auto reading = servertime::readServerClock("2016-11-04 09:30:15", t0, t0 + 2);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->date, 20161104);
  EXPECT_EQ(reading->offset, 9);
  // A time without a date, or an empty reply, gives no reading.
  EXPECT_FALSE(servertime::readServerClock("09:30:15", t0, t0));
  EXPECT_FALSE(servertime::readServerClock("", t0, t0));
}

TEST(ServerClockStatus, LocalDateAndServerTimeOfDay) {
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 23;
  local.tm_min = 59;
  local.tm_sec = 55;
  local.tm_isdst = -1;
  std::time_t now = std::mktime(&local);
  shell::setServerClockOffset(9);
  // 23:59:55 plus 9 seconds is 00:00:04, but the date stays the local 2026-01-02.
  EXPECT_EQ(deploy::serverClockStatusText(now), "服务器时间:  2026-01-02 00:00:04");
  // The offset is process-wide, so it is set back to 0 and leaves no trace for other tests.
  shell::setServerClockOffset(0);
  EXPECT_EQ(deploy::serverClockStatusText(now), "服务器时间:  2026-01-02 23:59:55");
}

}  // namespace
