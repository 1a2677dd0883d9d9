#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "client/gateway/connection/connection_timings.h"
#include "client/gateway/connection_lookup.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/startup_poll_flags.h"
#include "client/gateway/desk_busy_state.h"
#include "client/gateway/reply_slots.h"
#include "platform/stop_event.h"

namespace velmora::gateway {

// After the query connection logs in: the account summary, then the
// positions, then the working orders, each asked again until its reply has
// arrived. Runs on its own thread; ends early when stopped or when the
// query connection is no longer logged in.
class StartupPoll {
 public:
  struct Context {
    const IConnectionLookup& lookup;
    desk::ReplySlots& replySlots;
    desk::DeskBusyState& desk;
    ConnectionStates& states;
    StartupPollFlags& flags;
    ConnectionTimings timings;
    // Empties the desk's order tables and panel lists and sets its paging
    // to kind 2, page 1, before the order query. May be empty.
    std::function<void()> prepareOrderTables;
  };

  explicit StartupPoll(Context context) : m_context(std::move(context)) {}
  ~StartupPoll() { stop(); }
  StartupPoll(const StartupPoll&) = delete;
  StartupPoll& operator=(const StartupPoll&) = delete;

  // Starts a new run, stopping one that still runs. The query reader (a
  // query login) and the trade reader (a trade re-login) may both call it.
  void start();
  void requestStop() { m_stop.set(); }
  void stop();
  bool running() const { return m_running; }

 private:
  void run();
  // Sends until the flag is set; false when the poll must end.
  bool askUntilReceived(const std::function<int()>& send, ReceivedFlag flag);
  bool shouldEnd() const;

  Context m_context;
  platform::StopEvent m_stop;
  std::atomic<bool> m_running{false};
  std::mutex m_threadLock;  // start() and stop() from more than one thread
  std::thread m_thread;
};

}  // namespace velmora::gateway
