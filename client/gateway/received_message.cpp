/*
 * Builds a message's arrival stamp from the local clock: the date stays local, and only the time
 * of day is moved by the server clock offset.
 */
#include "client/gateway/received_message.h"

#include <ctime>

#include "client/foundation/server_clock_offset.h"

namespace velmora::gateway {

std::string arrivalStamp(std::chrono::system_clock::time_point now) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char date[16];
  std::strftime(date, sizeof date, "20%y%m%d", &local);
  // Seconds since local midnight, e.g. 09:30:15 gives 34215, the form serverSecondsOfDay takes.
  int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return std::string(date) + " " + shell::formatTimeOfDay(shell::serverSecondsOfDay(seconds));
}

}  // namespace velmora::gateway
