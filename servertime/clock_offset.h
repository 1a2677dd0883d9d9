#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace velmora::servertime {

inline constexpr int kSecondsPerDay = 86400;

// Seconds since midnight of a "hh:mm:ss" text: hours from the first two
// characters, minutes from the two at position 3, seconds from the last two.
int secondsOfDay(const std::string& timeOfDay);
// Seconds since midnight of a moment in local time.
int localSecondsOfDay(std::time_t moment);

// How far the server's clock of the day is ahead of the local one: the
// server's time of day minus half the query's round trip minus the local time
// of day when the query began. A query that spans local midnight still gives
// a round trip of seconds, and the result is folded into half a day either
// side, so that a midnight between the two readings never shows as a day.
int clockOffset(int serverSeconds, int localStartSeconds, int localEndSeconds);

// What Horavel tells the client: the server date as yyyymmdd and the offset.
struct ServerClockReading {
  long date = 0;
  int offset = 0;
};

// From the service's `result` ("yyyy-mm-dd hh:mm:ss": the date in the first
// ten characters, the time in the last eight) and the local moments before and
// after the call. Nothing for a text too short to hold both.
std::optional<ServerClockReading> readServerClock(const std::string& result, std::time_t before, std::time_t after);

}  // namespace velmora::servertime
