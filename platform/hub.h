#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "platform/dispatcher.h"
#include "platform/messages.h"

namespace velmora::platform {

// One message as a handler sees it. The payload belongs to the sender and is
// valid only while the handler runs: a handler copies what it keeps.
class Message {
 public:
  Message(Msg id, std::intptr_t wparam, std::intptr_t lparam) : m_id(id), m_wparam(wparam), m_lparam(lparam) {}
  template <class T>
  Message(Msg id, const T& payload, std::intptr_t wparam, std::intptr_t lparam)
      : m_id(id), m_wparam(wparam), m_lparam(lparam), m_payload(&payload), m_type(&typeid(T)) {}

  Msg id() const { return m_id; }
  std::intptr_t wparam() const { return m_wparam; }
  std::intptr_t lparam() const { return m_lparam; }

  // The payload when it is a T, else nullptr.
  template <class T>
  const T* payload() const {
    return (m_type != nullptr && *m_type == typeid(T)) ? static_cast<const T*>(m_payload) : nullptr;
  }
  bool hasPayload() const { return m_payload != nullptr; }

 private:
  Msg m_id;
  std::intptr_t m_wparam;
  std::intptr_t m_lparam;
  const void* m_payload = nullptr;
  const std::type_info* m_type = nullptr;
};

// The one road from worker threads to the GUI thread.
//
// send() blocks the calling worker until the handler has run on the GUI
// thread and returns the handler's result; called on the GUI thread it runs
// the handler directly. A message without a handler returns 0. After close(),
// sends return 0 at once and senders still waiting are released without
// their handler running. Never call send() while holding a lock that a
// handler takes.
//
// Everything workers send or post waits in one queue, so messages reach the
// handlers in the order they were handed over, and one wake-up of the GUI
// thread serves all that waits. Kinds marked with handPerFrame() are the
// exception to blocking: their sends keep a copy and return 0 at once, and
// while they flow the GUI thread takes them at most once a frame. A worker
// waits only while a handler runs for it, or while kBatchBound handed-over
// messages are still waiting; it spins (for at most 20 µs) only for a GUI
// thread that had nothing of the hub's to do.
// A payload that only points into its sender's memory says so with
// `static constexpr bool kBorrowsSendersMemory = true;`: a copy of it would
// dangle, so its sends always wait for their handler, whatever the kind
// (sendKept() hands one over together with the memory it points into).
template <class T>
concept BorrowsSendersMemory = requires {
  requires T::kBorrowsSendersMemory;
};

class Hub {
 public:
  using Handler = std::function<int(const Message&)>;
  using Clock = std::chrono::steady_clock;

  // One repaint of a 60 Hz screen.
  static constexpr std::chrono::milliseconds kFrame{16};
  // Handed-over messages that may wait before their senders are held back.
  static constexpr std::size_t kBatchBound = 1024;

  explicit Hub(Dispatcher& dispatcher);
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  Dispatcher& dispatcher() { return m_dispatcher; }

  // Any thread. Replaces an existing handler for the number.
  void on(Msg id, Handler handler);
  void off(Msg id);
  // Called for messages that have no handler of their own.
  void setFallback(Handler handler);
  // Sees every message on the GUI thread just before its handler runs (the
  // headless client prints each one). Its result is ignored.
  void setTap(Handler tap);

  int send(Msg id, std::intptr_t wparam = 0, std::intptr_t lparam = 0) {
    if (handsOver(id)) {
      enqueue(Message(id, wparam, lparam), nullptr, true);
      return 0;
    }
    return deliver(Message(id, wparam, lparam));
  }
  // Payloads are records (class types), so a plain integer never binds as one.
  template <class T>
  requires std::is_class_v<T>
  int send(Msg id, const T& payload, std::intptr_t wparam = 0, std::intptr_t lparam = 0) {
    if constexpr (std::is_copy_constructible_v<T> && !BorrowsSendersMemory<T>) {
      if (handsOver(id)) {
        postPerFrame(id, payload, wparam, lparam);
        return 0;
      }
    }
    return deliver(Message(id, payload, wparam, lparam));
  }

  // Queues without waiting; the hub keeps its own copy of the payload.
  void post(Msg id, std::intptr_t wparam = 0, std::intptr_t lparam = 0);
  template <class T>
  requires std::is_class_v<T>
  void post(Msg id, T payload, std::intptr_t wparam = 0, std::intptr_t lparam = 0) {
    auto owned = std::make_shared<const T>(std::move(payload));
    Message message(id, *owned, wparam, lparam);  // before the pointer moves
    enqueue(message, std::move(owned), false);
  }

  // Any thread. From now on sends of this kind are handed over per frame
  // (their handlers' results are not waited for).
  void handPerFrame(Msg id);
  // Queues without waiting for the next frame; the hub keeps its own copy.
  template <class T>
  requires std::is_class_v<T>
  void postPerFrame(Msg id, T payload, std::intptr_t wparam = 0, std::intptr_t lparam = 0) {
    auto owned = std::make_shared<const T>(std::move(payload));
    Message message(id, *owned, wparam, lparam);  // before the pointer moves
    enqueue(message, std::move(owned), true);
  }
  // Whether a send of this kind from the calling thread is handed over per
  // frame: marked with handPerFrame() and sent from a worker.
  bool handsOver(Msg id) const;
  // A send whose payload lives in `keeper`'s memory, for senders that
  // recycle that memory: a kind that is handed over keeps `keeper` (not a
  // copy) until the handler has run or the message is dropped, and lets it
  // go on that thread; any other send waits for its handler as send() does.
  template <class T>
  requires std::is_class_v<T>
  int sendKept(Msg id, const T& payload, std::shared_ptr<const void> keeper, std::intptr_t wparam = 0,
               std::intptr_t lparam = 0) {
    if (!handsOver(id)) return deliver(Message(id, payload, wparam, lparam));
    enqueue(Message(id, payload, wparam, lparam), std::move(keeper), true);
    return 0;
  }
  // GUI thread, after each frame's messages were handled (the views repaint
  // what they changed). Empty to stop.
  void setFrameEnd(std::function<void()> task);

  // GUI-thread timers.
  void setTimer(int id, std::chrono::milliseconds interval, std::function<void()> tick);
  void killTimer(int id);

  // GUI thread only: keeps dispatching (in steps of at most `step`) until
  // done() is true or the timeout has passed; returns done(). This is how the
  // GUI thread waits for workers that may be blocked in send().
  bool waitDispatching(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                       std::chrono::milliseconds step = std::chrono::milliseconds(5));

  void close();
  bool isClosed() const;

 private:
  struct State;
  int deliver(const Message& message);
  void enqueue(const Message& message, std::shared_ptr<const void> owner, bool perFrame);

  Dispatcher& m_dispatcher;
  std::shared_ptr<State> m_state;
};

}  // namespace velmora::platform
