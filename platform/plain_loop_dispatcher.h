#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/dispatcher.h"

namespace velmora::platform {

// A GUI thread without a GUI: the thread that constructs the dispatcher (or
// calls bindToCurrentThread) is the GUI thread; run() dispatches until quit().
class PlainLoopDispatcher final : public Dispatcher {
 public:
  PlainLoopDispatcher();

  void bindToCurrentThread();
  void run();
  void quit();

  bool isGuiThread() const override;
  void post(Task task) override;
  void startTimer(int id, std::chrono::milliseconds interval, Task tick) override;
  void stopTimer(int id) override;
  void processEventsUntil(Clock::time_point deadline) override;

 private:
  struct Timer {
    std::chrono::milliseconds interval;
    Clock::time_point due;
    Task tick;
    unsigned generation;
  };

  // Runs one task or one due timer; false when nothing was ready by `deadline`.
  bool runOne(Clock::time_point deadline);

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Task> m_tasks;
  std::map<int, Timer> m_timers;
  unsigned m_timerGeneration = 0;
  std::thread::id m_guiThread;
  bool m_quit = false;
};

}  // namespace velmora::platform
