#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/gateway/connection/managed_connection.h"
#include "client/gateway/connection_lookup.h"
#include "client/gateway/user_profile.h"

namespace velmora::gateway {

// One row of the connection table.
struct ConnectionEntry {
  std::string key;  // type text, "_", role name
  std::string roleName;
  std::string typeText;
  std::string host;
  int port = 0;
  std::shared_ptr<ManagedConnection> connection;
};

// The account's connections, one per assigned server, keyed by type and
// role. Built once after login; every method may be called from any thread.
class ConnectionManager : public IConnectionLookup {
 public:
  explicit ConnectionManager(ConnectionTimings timings = {});
  ~ConnectionManager() override;
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  // Market data connections start at once, depth connections wait for the
  // depth display; trade, query and proxy connections only without
  // quoteOnly. An entry with the same key replaces (and stops) the old one.
  void build(const ProfileFields& profile, bool quoteOnly, ManagedConnection::CredentialSource credentials,
             ManagedConnection::GatewaySource gateway);

  std::shared_ptr<IMessageSender> lookup(int type, const std::string& role) const override;
  std::shared_ptr<ManagedConnection> connection(int type, const std::string& role) const;
  // The connection of each record of that type in the profile, in record order.
  std::vector<std::shared_ptr<ManagedConnection>> connectionsOfType(int type) const;
  std::vector<ConnectionEntry> entries() const;

  // Stops every connection (shutdown, outdated client).
  void stopAll();
  // Depth display on (start) or off (stop) for the depth connection of a market.
  void setDepthDisplay(const std::string& marketRole, bool on);

  static std::string keyOf(int type, const std::string& role);

 private:
  ConnectionTimings m_timings;
  mutable std::mutex m_mutex;
  std::map<std::string, ConnectionEntry> m_table;
  std::vector<std::string> m_buildOrder[7];
};

}  // namespace velmora::gateway
