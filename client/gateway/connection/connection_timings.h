#pragma once

#include <chrono>
#include <cstddef>

namespace velmora::gateway {

// The pauses of the connection thread and the readers. Defaults are the
// production values; tests shorten them so that a reconnect takes
// milliseconds instead of seconds.
struct ConnectionTimings {
  using ms = std::chrono::milliseconds;
  ms reconnectPause{1000};  // before every connect but the first
  ms stoppedPoll{100};      // while waiting for the client to stop
  int connectSteps = 100;   // steps of connectStep while a connect runs
  ms connectStep{10};
  ms afterConnect{300};  // settle time before the re-login
  ms loginWait{5000};    // for the answer to a re-login
  ms loginStep{10};
  ms fallbackPause{100};    // after stopping, before the fallback connect
  ms fallbackSettle{1000};  // after the fallback connect, before the login
  ms readerCycle{100};      // reader pause between cycles
  ms stopBound{2000};       // how long a stop waits for the thread
  ms pollStartDelay{1000};  // start-up poll: before the first query
  int pollSteps = 10;       // start-up poll: steps of pollStep per query
  ms pollStep{100};
  ms readerStopBound{3000};  // shutdown: how long to wait for the readers
  // Queued text of a market connection past which pushes are folded.
  std::size_t marketBacklogBytes = 256 * 1024;
};

}  // namespace velmora::gateway
