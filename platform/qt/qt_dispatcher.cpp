/*
 * Maps the Dispatcher interface onto Qt. m_context is a QObject in the constructing thread: posted
 * tasks are queued invocations on it, and timers are QTimer children of it. The timers are kept in
 * m_timers by id and are touched only on that GUI thread. Timer calls from any other thread are
 * forwarded there through post(), so they take effect in order with other posted tasks.
 */
#include "platform/qt/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

namespace velmora::platform {

QtDispatcher::QtDispatcher() : m_context(std::make_unique<QObject>()) {}

QtDispatcher::~QtDispatcher() {
  // Stops each timer; deleting m_context then deletes them as its children.
  for (auto& [id, timer] : m_timers) timer->stop();
}

bool QtDispatcher::isGuiThread() const {
  return QThread::currentThread() == m_context->thread();
}

void QtDispatcher::post(Task task) {
  // Queued even on the GUI thread: the task runs later from the event loop, never inline.
  QMetaObject::invokeMethod(m_context.get(), std::move(task), Qt::QueuedConnection);
}

void QtDispatcher::startTimer(int id, std::chrono::milliseconds interval, Task tick) {
  if (isGuiThread()) {
    startTimerHere(id, interval, std::move(tick));
  } else {
    post([this, id, interval, tick = std::move(tick)]() mutable { startTimerHere(id, interval, std::move(tick)); });
  }
}

void QtDispatcher::stopTimer(int id) {
  if (isGuiThread()) {
    stopTimerHere(id);
  } else {
    post([this, id] { stopTimerHere(id); });
  }
}

void QtDispatcher::startTimerHere(int id, std::chrono::milliseconds interval, Task tick) {
  // Reusing an id replaces the running timer.
  stopTimerHere(id);
  auto* timer = new QTimer(m_context.get());
  timer->setTimerType(Qt::PreciseTimer);
  // m_context as the connection context makes the tick run on the GUI thread.
  QObject::connect(timer, &QTimer::timeout, m_context.get(), [tick = std::move(tick)] { tick(); });
  m_timers[id] = timer;
  timer->start(interval);
}

void QtDispatcher::stopTimerHere(int id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  it->second->stop();
  // The tick that stops its own timer is still running: delete later.
  it->second->deleteLater();
  m_timers.erase(it);
}

void QtDispatcher::processEventsUntil(Clock::time_point deadline) {
  // duration_cast truncates, so a deadline 0.9 ms away gives 0 and takes the non-waiting branch.
  auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (remaining.count() <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // The single-shot timer guarantees that the wait for more events ends by
  // the deadline even when nothing else arrives.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(remaining);
  // Returns once events have been handled, at the latest when the wake timer fires.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace velmora::platform
