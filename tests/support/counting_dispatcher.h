#pragma once

#include <atomic>
#include <chrono>

#include "platform/plain_loop_dispatcher.h"

namespace velmora::testing {

// A plain loop that counts how often the hub asks to wake the GUI thread.
class CountingDispatcher final : public platform::Dispatcher {
 public:
  bool isGuiThread() const override { return m_loop.isGuiThread(); }
  void post(Task task) override {
    ++wakeUps;
    m_loop.post(std::move(task));
  }
  void startTimer(int id, std::chrono::milliseconds interval, Task tick) override {
    m_loop.startTimer(id, interval, std::move(tick));
  }
  void stopTimer(int id) override { m_loop.stopTimer(id); }
  void processEventsUntil(Clock::time_point deadline) override { m_loop.processEventsUntil(deadline); }

  std::atomic<int> wakeUps{0};

 private:
  platform::PlainLoopDispatcher m_loop;
};

}  // namespace velmora::testing
