/*
 * Runs posted tasks in FIFO order and repeating timers keyed by id on whichever thread calls run()
 * or processEventsUntil(). All shared state sits under m_mutex, and post, startTimer and quit wake
 * a waiting loop through m_wake. Both entry points drive runOne. runOne runs one ready task,
 * preferring tasks over timers, or else one due timer. It drops the lock during the callback, so a
 * callback may post work or change timers.
 */
#include "platform/plain_loop_dispatcher.h"

namespace velmora::platform {

PlainLoopDispatcher::PlainLoopDispatcher() : m_guiThread(std::this_thread::get_id()) {}

void PlainLoopDispatcher::bindToCurrentThread() {
  std::lock_guard lock(m_mutex);
  m_guiThread = std::this_thread::get_id();
}

bool PlainLoopDispatcher::isGuiThread() const {
  std::lock_guard lock(m_mutex);
  return m_guiThread == std::this_thread::get_id();
}

void PlainLoopDispatcher::post(Task task) {
  {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_all();
}

void PlainLoopDispatcher::startTimer(int id, std::chrono::milliseconds interval, Task tick) {
  {
    std::lock_guard lock(m_mutex);
    // Starting an id that already runs replaces its timer; the first tick comes one interval from
    // now.
    m_timers[id] = Timer{interval, Clock::now() + interval, std::move(tick), ++m_timerGeneration};
  }
  m_wake.notify_all();
}

// No notify here: a waiting loop wakes at the old due time, finds nothing due and waits again.
void PlainLoopDispatcher::stopTimer(int id) {
  std::lock_guard lock(m_mutex);
  m_timers.erase(id);
}

void PlainLoopDispatcher::quit() {
  {
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
}

void PlainLoopDispatcher::run() {
  {
    std::lock_guard lock(m_mutex);
    // A quit() made before run() is cleared here, so it does not end this run.
    m_quit = false;
  }
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_quit) return;
    }
    // The one-hour deadline only bounds each wait; when runOne returns false, the loop re-checks
    // m_quit.
    runOne(Clock::now() + std::chrono::hours(1));
  }
}

void PlainLoopDispatcher::processEventsUntil(Clock::time_point deadline) {
  while (runOne(deadline)) {
    // Drains queued tasks but returns after a timer tick if no task is left, or once the deadline
    // passes.
    if (Clock::now() >= deadline) return;
    std::lock_guard lock(m_mutex);
    if (m_tasks.empty()) return;
  }
}

bool PlainLoopDispatcher::runOne(Clock::time_point deadline) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (!m_tasks.empty()) {
      Task task = std::move(m_tasks.front());
      m_tasks.pop_front();
      lock.unlock();
      task();
      return true;
    }
    auto now = Clock::now();
    auto nextDue = deadline;
    // Timers are checked in id order, so a lower id fires first. The next due time counts from
    // now, not from the old due time: a 100 ms timer running 250 ms late next fires 100 ms after
    // this tick, and missed ticks are never replayed.
    for (auto& [id, timer] : m_timers) {
      if (timer.due <= now) {
        timer.due = now + timer.interval;
        Task tick = timer.tick;  // copy: the tick may stop or replace its own timer
        lock.unlock();
        tick();
        return true;
      }
      if (timer.due < nextDue) nextDue = timer.due;
    }
    if (m_quit || now >= deadline) return false;
    // Sleeps until the earliest due timer, the deadline or a notify, then rescans from the top.
    m_wake.wait_until(lock, nextDue);
    if (m_quit) return false;
  }
}

}  // namespace velmora::platform
