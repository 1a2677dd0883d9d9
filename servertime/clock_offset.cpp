/*
 * Works out how far a server's clock of the day runs ahead of the local one, from the server's
 * "yyyy-mm-dd hh:mm:ss" answer and the local times taken around the query.
 */
#include "servertime/clock_offset.h"

#include <cstdlib>

namespace velmora::servertime {

namespace {

// atoi reads the leading digits and stops at the first other character; a position past the end
// reads as 0.
int leadingInt(const std::string& text, std::size_t pos, std::size_t count) {
  if (pos >= text.size()) return 0;
  return std::atoi(text.substr(pos, count).c_str());
}

}  // namespace

int secondsOfDay(const std::string& timeOfDay) {
  int seconds = timeOfDay.size() >= 2 ? leadingInt(timeOfDay, timeOfDay.size() - 2, 2) : 0;
  return leadingInt(timeOfDay, 0, 2) * 3600 + leadingInt(timeOfDay, 3, 2) * 60 + seconds;
}

int localSecondsOfDay(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int clockOffset(int serverSeconds, int localStartSeconds, int localEndSeconds) {
  int roundTrip = localEndSeconds - localStartSeconds;
  if (roundTrip < 0) roundTrip += kSecondsPerDay;
  // Example: start 43200, end 43204 and server 43210 give a round trip of 4 and an offset of 43210
  // - 2 - 43200 = 8. Across midnight, a start of 86399 and an end of 1 give a round trip of 2.
  int offset = serverSeconds - roundTrip / 2 - localStartSeconds;
  offset %= kSecondsPerDay;
  if (offset >= kSecondsPerDay / 2) offset -= kSecondsPerDay;
  if (offset < -kSecondsPerDay / 2) offset += kSecondsPerDay;
  return offset;
}

std::optional<ServerClockReading> readServerClock(const std::string& result, std::time_t before, std::time_t after) {
  if (result.size() < 18) return std::nullopt;
  std::string date;
  for (char c : result.substr(0, 10)) {
    if (c != '-') date += c;
  }
  ServerClockReading reading;
  reading.date = std::atol(date.c_str());
  reading.offset =
      clockOffset(secondsOfDay(result.substr(result.size() - 8)), localSecondsOfDay(before), localSecondsOfDay(after));
  return reading;
}

}  // namespace velmora::servertime
