#pragma once

#include <chrono>

#include "client/gateway/connection/connection_timings.h"

namespace velmora::testing {

// Connection timings that keep the headless client's end-to-end tests quick:
// short pauses and cycles, the same order of events as the real ones.
inline gateway::ConnectionTimings cliTestTimings() {
  using namespace std::chrono_literals;
  gateway::ConnectionTimings t;
  t.reconnectPause = 100ms;
  t.stoppedPoll = 10ms;
  t.connectStep = 5ms;
  t.afterConnect = 20ms;
  t.loginWait = 1000ms;
  t.fallbackPause = 20ms;
  t.fallbackSettle = 50ms;
  t.readerCycle = 20ms;
  t.pollStartDelay = 50ms;
  t.pollStep = 20ms;
  return t;
}

}  // namespace velmora::testing
