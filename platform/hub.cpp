#include "platform/hub.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <unordered_map>

namespace velmora::platform {

namespace {

struct PendingCall {
  enum class Phase { Pending, Running, Done, Abandoned };
  std::mutex mutex;
  std::condition_variable changed;
  Phase phase = Phase::Pending;
  int result = 0;
  std::atomic<bool> finished{false};  // set after Done, read without the mutex
};

}  // namespace

// Shared with the queued tasks, so a task that runs after the hub is gone
// finds a closed state instead of a dangling hub.
struct Hub::State {
  std::mutex mutex;
  std::unordered_map<int, Handler> handlers;
  Handler fallback;
  Handler tap;
  std::set<std::shared_ptr<PendingCall>> pending;
  bool closed = false;

  int dispatch(const Message& message) {
    Handler handler;
    Handler observer;
    {
      std::lock_guard lock(mutex);
      observer = tap;
      auto it = handlers.find(toInt(message.id()));
      if (it != handlers.end()) {
        handler = it->second;
      } else {
        handler = fallback;
      }
    }
    if (observer) observer(message);
    return handler ? handler(message) : 0;
  }
};

Hub::Hub(Dispatcher& dispatcher) : m_dispatcher(dispatcher), m_state(std::make_shared<State>()) {}

Hub::~Hub() {
  close();
}

void Hub::on(Msg id, Handler handler) {
  std::lock_guard lock(m_state->mutex);
  m_state->handlers[toInt(id)] = std::move(handler);
}

void Hub::off(Msg id) {
  std::lock_guard lock(m_state->mutex);
  m_state->handlers.erase(toInt(id));
}

void Hub::setFallback(Handler handler) {
  std::lock_guard lock(m_state->mutex);
  m_state->fallback = std::move(handler);
}

void Hub::setTap(Handler tap) {
  std::lock_guard lock(m_state->mutex);
  m_state->tap = std::move(tap);
}

int Hub::deliver(const Message& message) {
  if (m_dispatcher.isGuiThread()) {
    return isClosed() ? 0 : m_state->dispatch(message);
  }
  auto call = std::make_shared<PendingCall>();
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->closed) return 0;
    m_state->pending.insert(call);
  }
  m_dispatcher.post([state = m_state, call, message] {
    {
      std::lock_guard lock(call->mutex);
      if (call->phase != PendingCall::Phase::Pending) return;
      call->phase = PendingCall::Phase::Running;
    }
    int result = state->dispatch(message);
    {
      std::lock_guard lock(call->mutex);
      call->result = result;
      call->phase = PendingCall::Phase::Done;
    }
    call->finished.store(true, std::memory_order_release);
    call->changed.notify_all();
  });
  // Most handlers return within microseconds: a short spin saves the sender
  // a sleep and a wake-up before it falls back to waiting.
  const auto spinUntil = Clock::now() + std::chrono::microseconds(20);
  for (int i = 1; !call->finished.load(std::memory_order_acquire); ++i) {
    if (i % 32 == 0 && Clock::now() >= spinUntil) break;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  int result = 0;
  {
    std::unique_lock lock(call->mutex);
    call->changed.wait(
        lock, [&] { return call->phase == PendingCall::Phase::Done || call->phase == PendingCall::Phase::Abandoned; });
    result = call->phase == PendingCall::Phase::Done ? call->result : 0;
  }
  std::lock_guard lock(m_state->mutex);
  m_state->pending.erase(call);
  return result;
}

void Hub::post(Msg id, std::intptr_t wparam, std::intptr_t lparam) {
  postOwned(Message(id, wparam, lparam), nullptr);
}

void Hub::postOwned(const Message& message, std::shared_ptr<const void> owner) {
  if (isClosed()) return;
  m_dispatcher.post([state = m_state, message, owner = std::move(owner)] {
    {
      std::lock_guard lock(state->mutex);
      if (state->closed) return;
    }
    state->dispatch(message);
  });
}

void Hub::setTimer(int id, std::chrono::milliseconds interval, std::function<void()> tick) {
  m_dispatcher.startTimer(id, interval, std::move(tick));
}

void Hub::killTimer(int id) {
  m_dispatcher.stopTimer(id);
}

bool Hub::waitDispatching(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                          std::chrono::milliseconds step) {
  auto deadline = Clock::now() + timeout;
  while (!done()) {
    auto now = Clock::now();
    if (now >= deadline) return done();
    m_dispatcher.processEventsUntil(std::min(deadline, now + step));
  }
  return true;
}

void Hub::close() {
  std::set<std::shared_ptr<PendingCall>> pending;
  {
    std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
    pending = m_state->pending;
  }
  for (const auto& call : pending) {
    {
      std::lock_guard lock(call->mutex);
      if (call->phase == PendingCall::Phase::Pending) call->phase = PendingCall::Phase::Abandoned;
    }
    call->changed.notify_all();
  }
}

bool Hub::isClosed() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->closed;
}

}  // namespace velmora::platform
