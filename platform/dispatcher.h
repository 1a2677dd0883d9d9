#pragma once

#include <chrono>
#include <functional>

namespace velmora::platform {

// The GUI thread, abstracted: a Qt event loop in the GUI program, a plain loop
// in the headless client and the tests. Every method except the ones marked
// "GUI thread only" may be called from any thread.
class Dispatcher {
 public:
  using Task = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  virtual ~Dispatcher() = default;

  virtual bool isGuiThread() const = 0;

  // Queues a task to run on the GUI thread, in the order posted.
  virtual void post(Task task) = 0;

  // Repeating timer on the GUI thread; starting an id that runs replaces it.
  virtual void startTimer(int id, std::chrono::milliseconds interval, Task tick) = 0;
  virtual void stopTimer(int id) = 0;

  // GUI thread only: runs queued tasks and due timers, waiting for work at
  // most until `deadline`. Returns after running at least one task or at the
  // deadline. Used by waits that must keep the GUI thread dispatching.
  virtual void processEventsUntil(Clock::time_point deadline) = 0;
};

}  // namespace velmora::platform
