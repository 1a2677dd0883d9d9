#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace velmora::testing {

// Polls `condition` until it holds or `timeout` passes; true when it held.
// Tests wait with this instead of sleeping a guessed time.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                       std::chrono::milliseconds step = std::chrono::milliseconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace velmora::testing
