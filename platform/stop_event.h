#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmora::platform {

// A manual-reset event: every bounded wait of a worker waits on one, so that a
// stop is seen at once instead of after the pause.
class StopEvent {
 public:
  void set() {
    {
      std::lock_guard lock(m_mutex);
      m_set = true;
    }
    m_changed.notify_all();
  }
  void reset() {
    std::lock_guard lock(m_mutex);
    m_set = false;
  }
  bool isSet() const {
    std::lock_guard lock(m_mutex);
    return m_set;
  }
  // True when the event was set (now or during the wait).
  bool waitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_set; });
  }

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_set = false;
};

}  // namespace velmora::platform
