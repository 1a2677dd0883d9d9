/*
 * Runs one job at a time on its own thread. offer fills the single slot and wakes the loop, which
 * runs the job outside the lock and then marks the worker idle. requestStop sets the stop event
 * that the running job sees, and the loop ends once that job returns.
 */
#include "client/replenish/copy_worker.h"

#include <pthread.h>

namespace velmora::replenish {

CopyWorker::CopyWorker(Run run) : m_run(std::move(run)) {}

CopyWorker::~CopyWorker() {
  // The thread's lambda holds a reference, so the last one may be dropped on the worker thread
  // itself, where join is not possible.
  if (m_thread.joinable()) m_thread.detach();
}

void CopyWorker::start() {
  m_stop.reset();
  {
    std::lock_guard lock(m_lock);
    m_idle = true;
  }
  m_thread = std::thread([self = shared_from_this()] { self->loop(); });
}

bool CopyWorker::offer(std::shared_ptr<const CopyJob> job) {
  {
    std::lock_guard lock(m_lock);
    if (!m_thread.joinable() || !m_idle || m_stopRequested) return false;
    m_job = std::move(job);
    m_idle = false;
    m_pending = true;
  }
  m_wake.notify_one();
  return true;
}

void CopyWorker::requestStop() {
  m_stop.set();
  {
    std::lock_guard lock(m_lock);
    m_stopRequested = true;
  }
  m_wake.notify_one();
}

bool CopyWorker::ended() const {
  std::lock_guard lock(m_lock);
  return m_ended;
}

bool CopyWorker::idle() const {
  std::lock_guard lock(m_lock);
  return m_idle && !m_ended;
}

bool CopyWorker::finish() {
  if (!m_thread.joinable()) return true;
  // Only an ended thread is joined, so finish never blocks on a job still running.
  if (ended()) {
    m_thread.join();
    return true;
  }
  m_thread.detach();
  return false;
}

void CopyWorker::loop() {
  // Named for top, perf and the copy benchmark's sync counts.
  ::pthread_setname_np(::pthread_self(), "copy-worker");
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [&] { return m_pending || m_stopRequested; });
    // A stop takes precedence over a pending job, which is then dropped without running.
    if (m_stopRequested) break;
    // The local copy keeps the job alive while the lock is released for the run.
    auto job = m_job;
    lock.unlock();
    m_run(*job, m_stop);
    lock.lock();
    m_job.reset();
    m_pending = false;
    m_idle = true;
  }
  m_idle = true;
  m_pending = false;
  m_ended = true;
}

}  // namespace velmora::replenish
