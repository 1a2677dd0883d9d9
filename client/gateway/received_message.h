#pragma once

#include <chrono>
#include <string>

namespace velmora::gateway {

// One complete incoming message of a connection.
struct ReceivedMessage {
  std::string stamp;  // arrival, "yyyymmdd HH:MM:SS" (local date, server time of day)
  std::string text;   // UTF-8
};

// The arrival stamp for a read at `now`: the local date and the local time
// of day moved to the server's by the server clock offset, folded into one
// day (the date is left as it is).
std::string arrivalStamp(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace velmora::gateway
