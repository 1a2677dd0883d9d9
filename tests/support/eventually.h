#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace velmora::testing {

// Sanitized builds run the client and its children several times slower, and
// their CI runs share the machine: waits stretch by this much there.
inline constexpr int kSanitizerSlowdown =
#if defined(__SANITIZE_THREAD__)
    6;
#elif defined(__SANITIZE_ADDRESS__)
    3;
#else
    1;
#endif

inline std::chrono::milliseconds stretched(std::chrono::milliseconds timeout) { return timeout * kSanitizerSlowdown; }

// Polls `condition` until it holds or `timeout` passes; true when it held.
// Tests wait with this instead of sleeping a guessed time.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                       std::chrono::milliseconds step = std::chrono::milliseconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + stretched(timeout);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace velmora::testing
