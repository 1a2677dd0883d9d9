#include "platform/hub.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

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

// How long a blocking sender may spin for an idle GUI thread before it sleeps.
constexpr auto kIdleSpin = std::chrono::microseconds(20);

// One message waiting for the GUI thread: a blocking send's (with its call),
// a post's (with its copy of the payload) or a handed-over send's.
struct Queued {
  Message message;
  std::shared_ptr<const void> owner;
  std::shared_ptr<PendingCall> call;
  bool perFrame = false;
};

// Timer ids of the dispatcher belong to the programs (small positive
// numbers); each hub takes a negative one for its frames.
int nextFrameTimerId() {
  static std::atomic<int> next{-1000};
  return next.fetch_sub(1);
}

}  // namespace

// Shared with the queued tasks, so a task that runs after the hub is gone
// finds a closed state instead of a dangling hub.
struct Hub::State {
  explicit State(Dispatcher& d) : dispatcher(d) {}

  Dispatcher& dispatcher;
  const int frameTimer = nextFrameTimerId();

  std::mutex mutex;
  std::unordered_map<int, Handler> handlers;
  std::unordered_set<int> perFrameKinds;
  Handler fallback;
  Handler tap;
  std::function<void()> frameEnd;
  std::set<std::shared_ptr<PendingCall>> pending;
  std::deque<Queued> queue;
  std::size_t perFrameWaiting = 0;
  std::condition_variable roomFreed;
  bool drainPosted = false;           // a wake-up is on its way to the GUI thread
  bool framing = false;               // the frame timer runs: handed-over work needs no wake-up
  std::atomic<bool> handling{false};  // a queued message's handler runs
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

  // With the lock held: whether the GUI thread must be woken to take the
  // queue. Urgent work wakes it now; handed-over work waits for the running
  // frame.
  bool needsWake(bool urgent) {
    if (drainPosted || (!urgent && framing)) return false;
    drainPosted = true;
    return true;
  }
  // Without the lock, so the woken GUI thread does not find it taken.
  void wake(const std::shared_ptr<State>& self) {
    dispatcher.post([self] { self->drain(self); });
  }

  void run(Queued& item) {
    if (!item.call) {
      handling.store(true, std::memory_order_relaxed);
      dispatch(item.message);
      handling.store(false, std::memory_order_relaxed);
      return;
    }
    PendingCall& call = *item.call;
    {
      std::lock_guard lock(call.mutex);
      if (call.phase != PendingCall::Phase::Pending) return;
      call.phase = PendingCall::Phase::Running;
    }
    handling.store(true, std::memory_order_relaxed);
    int result = dispatch(item.message);
    // Before the sender wakes: its next send finds the GUI thread free.
    handling.store(false, std::memory_order_relaxed);
    {
      std::lock_guard lock(call.mutex);
      call.result = result;
      call.phase = PendingCall::Phase::Done;
    }
    call.finished.store(true, std::memory_order_release);
    call.changed.notify_all();
  }

  // GUI thread: everything queued so far, in order.
  void drain(const std::shared_ptr<State>& self) {
    std::deque<Queued> batch;
    std::function<void()> atFrameEnd;
    {
      std::lock_guard lock(mutex);
      drainPosted = false;
      if (closed) return;
      batch.swap(queue);
      perFrameWaiting = 0;
      atFrameEnd = frameEnd;
    }
    roomFreed.notify_all();
    bool handedOver = false;
    for (Queued& item : batch) {
      if (isClosed()) break;
      run(item);
      handedOver |= item.perFrame;
    }
    if (!handedOver || isClosed()) return;
    if (atFrameEnd) atFrameEnd();
    // More is likely to follow: the next frame takes it without a wake-up.
    bool start = false;
    {
      std::lock_guard lock(mutex);
      if (!framing && !closed) framing = start = true;
    }
    if (start) dispatcher.startTimer(frameTimer, kFrame, [self] { self->frameTick(self); });
  }

  void frameTick(const std::shared_ptr<State>& self) {
    bool quiet = false;
    {
      std::lock_guard lock(mutex);
      quiet = queue.empty() || closed;
      // The next handed-over message wakes the GUI thread itself.
      if (quiet) framing = false;
    }
    if (quiet) {
      dispatcher.stopTimer(frameTimer);
    } else {
      drain(self);
    }
  }

  bool isClosed() {
    std::lock_guard lock(mutex);
    return closed;
  }
};

Hub::Hub(Dispatcher& dispatcher) : m_dispatcher(dispatcher), m_state(std::make_shared<State>(dispatcher)) {}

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

void Hub::handPerFrame(Msg id) {
  std::lock_guard lock(m_state->mutex);
  m_state->perFrameKinds.insert(toInt(id));
}

void Hub::setFrameEnd(std::function<void()> task) {
  std::lock_guard lock(m_state->mutex);
  m_state->frameEnd = std::move(task);
}

bool Hub::handsOver(Msg id) const {
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->perFrameKinds.contains(toInt(id))) return false;
  }
  // The GUI thread's own sends still run at once.
  return !m_dispatcher.isGuiThread();
}

int Hub::deliver(const Message& message) {
  if (m_dispatcher.isGuiThread()) {
    return isClosed() ? 0 : m_state->dispatch(message);
  }
  auto call = std::make_shared<PendingCall>();
  bool idle = false;
  bool wake = false;
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->closed) return 0;
    idle = m_state->queue.empty() && !m_state->handling.load(std::memory_order_relaxed);
    m_state->pending.insert(call);
    m_state->queue.push_back(Queued{message, nullptr, call, false});
    wake = m_state->needsWake(true);
  }
  if (wake) m_state->wake(m_state);
  // An idle GUI thread often answers within microseconds: a short spin then
  // saves a sleep and a wake-up. A busy one may take a frame, and a sender
  // spinning meanwhile would only take a core from it.
  if (idle) {
    const auto spinUntil = Clock::now() + kIdleSpin;
    for (int i = 1; !call->finished.load(std::memory_order_acquire); ++i) {
      if (i % 32 == 0 && Clock::now() >= spinUntil) break;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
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
  enqueue(Message(id, wparam, lparam), nullptr, false);
}

void Hub::enqueue(const Message& message, std::shared_ptr<const void> owner, bool perFrame) {
  State& s = *m_state;
  const bool gui = perFrame && m_dispatcher.isGuiThread();
  bool wake = false;
  {
    std::unique_lock lock(s.mutex);
    // A flood holds its senders back instead of growing the queue; the GUI
    // thread never waits for itself.
    if (perFrame && !gui && s.perFrameWaiting >= kBatchBound) {
      s.roomFreed.wait(lock, [&] { return s.closed || s.perFrameWaiting < kBatchBound; });
    }
    if (s.closed) return;
    s.queue.push_back(Queued{message, std::move(owner), nullptr, perFrame});
    if (perFrame) ++s.perFrameWaiting;
    // A full queue is not left for the next frame.
    wake = s.needsWake(!perFrame || s.perFrameWaiting >= kBatchBound);
  }
  if (wake) s.wake(m_state);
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
  std::deque<Queued> dropped;
  bool framing = false;
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->closed) return;
    m_state->closed = true;
    pending = m_state->pending;
    dropped.swap(m_state->queue);
    m_state->perFrameWaiting = 0;
    framing = m_state->framing;
    m_state->framing = false;
  }
  m_state->roomFreed.notify_all();
  for (const auto& call : pending) {
    {
      std::lock_guard lock(call->mutex);
      if (call->phase == PendingCall::Phase::Pending) call->phase = PendingCall::Phase::Abandoned;
    }
    call->changed.notify_all();
  }
  if (framing) m_dispatcher.stopTimer(m_state->frameTimer);
}

bool Hub::isClosed() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->closed;
}

}  // namespace velmora::platform
