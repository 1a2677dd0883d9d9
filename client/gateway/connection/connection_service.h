#pragma once

#include <memory>

#include "client/gateway/connection/connection_manager.h"
#include "client/gateway/connection/connection_readers.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/desk_busy_state.h"
#include "client/gateway/reply_slots.h"
#include "platform/hub.h"

namespace velmora::gateway {

// The account's connections and their readers, built from the login
// profile after a successful login. What the main window calls: build,
// start the readers, stop the readers on the shutdown thread, stop all.
// The referenced objects belong to the main window and outlive this one.
class ConnectionService {
 public:
  struct Context {
    platform::Hub& hub;
    ConnectionStates& states;
    desk::ReplySlots& replySlots;
    desk::DeskBusyState& desk;
    ConnectionTimings timings;
    std::function<void()> prepareOrderTables;  // start-up poll, poll thread; may be empty
  };

  explicit ConnectionService(Context context);
  ~ConnectionService();
  ConnectionService(const ConnectionService&) = delete;
  ConnectionService& operator=(const ConnectionService&) = delete;

  // GUI thread, once after login: the connections of UserProfile's lists.
  void build(bool quoteOnly);
  // GUI thread, once after build.
  void startReaders();
  // Shutdown thread: sets every reader's stop flag and waits, bounded.
  bool stopReaders();
  // Any thread: every connection stops (shutdown, outdated client).
  void stopAll();

  bool hasThirdConnection() const;
  // Depth display on or off (1030, 1029) for the depth connection of a market.
  void setDepthDisplay(const std::string& marketRole, bool on) { m_manager.setDepthDisplay(marketRole, on); }

  ConnectionManager& manager() { return m_manager; }
  const IConnectionLookup& lookup() const { return m_manager; }

 private:
  Context m_context;
  ConnectionManager m_manager;
  std::unique_ptr<ConnectionReaders> m_readers;
  bool m_quoteOnly = false;
};

}  // namespace velmora::gateway
