#pragma once

#include <map>
#include <memory>

#include "platform/dispatcher.h"

class QObject;
class QTimer;

namespace velmora::platform {

// The GUI thread is the Qt event loop of the thread that constructs this
// object (the thread of QApplication). Tasks and timer ticks run there as
// queued events; a QCoreApplication must exist for the dispatcher's life.
class QtDispatcher final : public Dispatcher {
 public:
  QtDispatcher();
  ~QtDispatcher() override;
  QtDispatcher(const QtDispatcher&) = delete;
  QtDispatcher& operator=(const QtDispatcher&) = delete;

  bool isGuiThread() const override;
  void post(Task task) override;
  void startTimer(int id, std::chrono::milliseconds interval, Task tick) override;
  void stopTimer(int id) override;
  void processEventsUntil(Clock::time_point deadline) override;

 private:
  void startTimerHere(int id, std::chrono::milliseconds interval, Task tick);
  void stopTimerHere(int id);

  // Context of the queued tasks; tasks queued after its end are dropped.
  std::unique_ptr<QObject> m_context;
  std::map<int, QTimer*> m_timers;  // owned by m_context, GUI thread only
};

}  // namespace velmora::platform
