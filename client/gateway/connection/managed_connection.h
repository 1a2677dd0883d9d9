#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/gateway/connection/connection_timings.h"
#include "client/gateway/login_gateway.h"
#include "client/gateway/network.h"
#include "client/gateway/server_record.h"

namespace velmora::gateway {

// One assigned server connection with its connection thread: connect, log
// in again with the account's mark, and when the server refuses, go back to
// the login gateway for a fresh assignment. A close or error of the
// connection starts a new thread, so a lost connection comes back by itself
// while the connection runs.
//
// Threads: start() and stop() from any thread except the connection thread.
// The connection thread waits only on the stop event, so a stop is seen at
// once; stop() closes the socket first so that a blocking connect returns,
// waits a bounded time and, should the thread still not end, leaves it
// detached (it holds its own reference to the shared state and ends when its
// current step returns).
class ManagedConnection {
 public:
  // Credentials are read from the profile at each login, never kept here.
  struct Credentials {
    std::string userName;
    std::string password;
    std::string rangeCode;
  };
  using CredentialSource = std::function<Credentials()>;
  using GatewaySource = std::function<std::optional<GatewayAddress>()>;

  ManagedConnection(ServerRecord record, std::string mark, CredentialSource credentials, GatewaySource gateway,
                    ConnectionTimings timings = {});
  ~ManagedConnection();
  ManagedConnection(const ManagedConnection&) = delete;
  ManagedConnection& operator=(const ManagedConnection&) = delete;

  void start();
  // Ends reconnection and closes the connection. Waits at most the stop bound
  // for the connection thread.
  void stop();
  // The first half of stop(): signals the thread and closes the socket
  // without waiting, so that many connections can be stopped together.
  void requestStop();

  bool isStarted() const;
  bool isConnected() const;
  // True while a connection thread runs (connecting or logging in).
  bool threadRunning() const;

  std::shared_ptr<CNetwork> network() const;
  // The connection as requests see it: refuses while not logged in.
  std::shared_ptr<IMessageSender> requestSender() const;
  ServerRecord record() const;
  std::string mark() const;

 private:
  struct State;
  static void launchThread(const std::shared_ptr<State>& state);
  static void threadMain(const std::shared_ptr<State>& state);

  std::shared_ptr<State> m_state;
};

}  // namespace velmora::gateway
