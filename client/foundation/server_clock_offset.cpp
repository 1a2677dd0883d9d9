/*
 * Keeps one process-wide offset between the local and the server clock and converts local times of
 * day into server ones. The offset lives in function-local statics guarded by one mutex, so the
 * getter and the setter may run on any thread. serverTimeOfDay parses a text, serverSecondsOfDay
 * shifts and folds it, and formatTimeOfDay prints it.
 */
#include "client/foundation/server_clock_offset.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace velmora::shell {

namespace {

constexpr int kSecondsPerDay = 86400;

std::mutex& offsetMutex() {
  static std::mutex mutex;
  return mutex;
}

int& offsetValue() {
  static int value = 0;
  return value;
}

// A position past the end reads 0, so a short text leaves the missing fields at zero; atoi also
// gives 0 for non-digits.
int leadingInt(const std::string& text, std::size_t pos, std::size_t count) {
  if (pos >= text.size()) return 0;
  return std::atoi(text.substr(pos, count).c_str());
}

}  // namespace

int serverClockOffset() {
  std::lock_guard lock(offsetMutex());
  return offsetValue();
}

void setServerClockOffset(int seconds) {
  std::lock_guard lock(offsetMutex());
  offsetValue() = seconds;
}

int serverSecondsOfDay(int localSeconds) {
  // Folded with a remainder so that an offset of more than a day (or a
  // malformed local text) still lands inside the day.
  std::int64_t s = static_cast<std::int64_t>(localSeconds) + serverClockOffset();
  // Example: local 86000 with offset 1000 gives 87000, folded to 600 (00:10:00); local 500 with
  // offset -1000 gives -500, lifted to 85900.
  s %= kSecondsPerDay;
  if (s < 0) s += kSecondsPerDay;
  return static_cast<int>(s);
}

std::string formatTimeOfDay(int secondsOfDay) {
  char text[16];
  // Sixteen bytes hold "hh:mm:ss" and its terminator for any second within one day.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", secondsOfDay / 3600, (secondsOfDay / 60) % 60, secondsOfDay % 60);
  return text;
}

std::string serverTimeOfDay(const std::string& localTimeOfDay) {
  int hours = leadingInt(localTimeOfDay, 0, 2);
  int minutes = leadingInt(localTimeOfDay, 3, 2);
  // Seconds are read from the last two characters whatever the length of the text.
  int seconds = localTimeOfDay.size() >= 2 ? leadingInt(localTimeOfDay, localTimeOfDay.size() - 2, 2) : 0;
  return formatTimeOfDay(serverSecondsOfDay(hours * 3600 + minutes * 60 + seconds));
}

}  // namespace velmora::shell
