#pragma once

#include <string>

namespace velmora::shell {

// Seconds to add to the local time of day to get the server's; 0 until the
// server clock synchronisation sets it. Process-wide, under its own mutex;
// any thread.
int serverClockOffset();
void setServerClockOffset(int seconds);

// Server seconds since midnight from local seconds since midnight: the
// offset is added and the result folded into one day [0, 86400).
int serverSecondsOfDay(int localSeconds);

// "hh:mm:ss" of the server from a local "hh:mm:ss": hours from the first two
// characters, minutes from the two at position 3, seconds from the last two
// (each read as a leading decimal number).
std::string serverTimeOfDay(const std::string& localTimeOfDay);

// Two digits each for hours, minutes and seconds of a second of the day.
std::string formatTimeOfDay(int secondsOfDay);

}  // namespace velmora::shell
