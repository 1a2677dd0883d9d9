#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "client/replenish/copy_job.h"
#include "platform/stop_event.h"

namespace velmora::replenish {

// One thread of the pool with its job slot. The thread sleeps on a
// condition variable until a job or the stop arrives.
class CopyWorker : public std::enable_shared_from_this<CopyWorker> {
 public:
  using Run = std::function<void(const CopyJob&, const platform::StopEvent&)>;

  explicit CopyWorker(Run run);
  ~CopyWorker();
  CopyWorker(const CopyWorker&) = delete;
  CopyWorker& operator=(const CopyWorker&) = delete;

  // Starts the thread; it holds the worker alive while it runs.
  void start();
  // Accepted only while the thread exists and the worker is idle.
  bool offer(std::shared_ptr<const CopyJob> job);
  void requestStop();
  bool ended() const;
  bool idle() const;
  // After requestStop(): joins when ended, else detaches (never killed).
  // True when it was joined.
  bool finish();

 private:
  void loop();

  Run m_run;
  platform::StopEvent m_stop;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::shared_ptr<const CopyJob> m_job;
  bool m_idle = false;
  bool m_pending = false;
  bool m_stopRequested = false;
  bool m_ended = false;
  std::thread m_thread;
};

}  // namespace velmora::replenish
