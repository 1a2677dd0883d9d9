#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "client/gateway/connection/connection_manager.h"
#include "client/gateway/connection/startup_poll.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/decoder_effects_base.h"
#include "client/gateway/decoders/decoder_outlet.h"
#include "client/gateway/desk_busy_state.h"
#include "client/gateway/reply_slots.h"
#include "platform/hub.h"
#include "platform/wake_event.h"

namespace velmora::gateway {

// The reader threads of the account's connections: each wakes when its
// connection received something (and at least every 100 ms), takes all
// that is queued, decodes it and hands the records to the main window
// through the hub. A market reader also reports its connection's
// congestion (MarketCongestion) when it begins, ends or, while it lasts,
// once a second. One reader per market data
// and depth connection; for an account, a trade reader, a query reader
// (which runs the start-up poll), a customer-order reader on the third
// connection and a client-list reader on the proxy query connection.
//
// Owned by the main window. start() and stop() on the GUI thread or the
// shutdown thread; the referenced objects must outlive this one.
class ConnectionReaders {
 public:
  struct Context {
    platform::Hub& hub;
    ConnectionManager& manager;
    desk::ReplySlots& replySlots;
    desk::DeskBusyState& desk;
    ConnectionStates& states;
    ConnectionTimings timings;
    // See StartupPoll::Context::prepareOrderTables (called on the poll thread).
    std::function<void()> prepareOrderTables;
  };

  explicit ConnectionReaders(Context context);
  // Stops and joins every reader. The hub must still deliver or be closed,
  // so that a reader blocked in a send can return.
  ~ConnectionReaders();
  ConnectionReaders(const ConnectionReaders&) = delete;
  ConnectionReaders& operator=(const ConnectionReaders&) = delete;

  // startReaders: readers for the records of the profile whose connections exist.
  void start(const ProfileFields& profile, bool quoteOnly);

  // Sets every stop flag (readers and the start-up poll) and waits for all
  // of them together, at most `bound`. True when all ended. Readers blocked
  // in a send end once the GUI thread serves it, so the GUI thread keeps
  // dispatching meanwhile.
  bool stop(std::chrono::milliseconds bound);

  std::size_t readerCount() const { return m_readers.size(); }

 private:
  struct Reader;
  class Effects;

  void launch(const std::shared_ptr<ManagedConnection>& connection, std::function<void(Reader&)> cycle);
  // A reader thread: its connection logged in again after a loss.
  void loggedInAgain(int role);

  Context m_context;
  StartupPollFlags m_pollFlags;
  std::unique_ptr<Effects> m_effects;
  std::unique_ptr<StartupPoll> m_poll;
  std::unique_ptr<DecoderOutlet> m_outlet;
  std::vector<std::unique_ptr<Reader>> m_readers;
  // The third connection came back; the day's customer orders are to be asked for.
  std::atomic<bool> m_customerOrdersWanted{false};
};

}  // namespace velmora::gateway
