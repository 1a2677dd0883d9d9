#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmora::platform {

// What a worker that serves a queue waits on: new work (ring) or the stop,
// whichever comes first, with a bounded wait for the checks it does anyway.
// A ring while the worker is busy is kept, so the next wait returns at once.
class WakeEvent {
 public:
  void ring() {
    {
      std::lock_guard lock(m_mutex);
      m_rung = true;
    }
    m_changed.notify_one();
  }
  void stop() {
    {
      std::lock_guard lock(m_mutex);
      m_stopped = true;
    }
    m_changed.notify_all();
  }
  bool stopped() const {
    std::lock_guard lock(m_mutex);
    return m_stopped;
  }
  // Returns once rung (the ring is used up), stopped or after `timeout`;
  // true when stopped.
  bool wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return m_rung || m_stopped; });
    m_rung = false;
    return m_stopped;
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_rung = false;
  bool m_stopped = false;
};

}  // namespace velmora::platform
