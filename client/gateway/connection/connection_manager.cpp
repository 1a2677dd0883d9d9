/*
 * Keeps the table of an account's connections, one per server record, keyed by type text and role.
 * build creates a ManagedConnection per record and remembers, per numeric type, the order in which
 * keys first appeared. Lookups copy the shared pointer under the mutex, so callers use a
 * connection after the lock is released. Starting and stopping happen outside the lock, since
 * stopping waits for connection threads.
 */
#include "client/gateway/connection/connection_manager.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::gateway {

ConnectionManager::ConnectionManager(ConnectionTimings timings) : m_timings(timings) {}

ConnectionManager::~ConnectionManager() {
  stopAll();
}

std::string ConnectionManager::keyOf(int type, const std::string& role) {
  // An entry is found only when the record's type text equals the plain decimal of the type; for
  // example, type 3 and role "x" give "3_x".
  return std::to_string(type) + "_" + role;
}

void ConnectionManager::build(const ProfileFields& profile, bool quoteOnly,
                              ManagedConnection::CredentialSource credentials,
                              ManagedConnection::GatewaySource gateway) {
  auto add = [&](const ServerRecord& record, bool start) {
    ConnectionEntry entry;
    entry.roleName = record.role();
    entry.typeText = record.type();
    entry.key = entry.typeText + "_" + entry.roleName;
    entry.host = record.host();
    entry.port = record.portNumber();
    entry.connection = std::make_shared<ManagedConnection>(record, profile.mark, credentials, gateway, m_timings);
    std::shared_ptr<ManagedConnection> replaced;
    {
      std::lock_guard lock(m_mutex);
      auto it = m_table.find(entry.key);
      if (it != m_table.end()) replaced = it->second.connection;
      // The type text is read with atoi; types outside 1 to 6, including non-numbers that read as
      // 0, stay in the table but are never listed by connectionsOfType.
      int type = std::atoi(record.type().c_str());
      if (type >= 1 && type <= 6) {
        auto& order = m_buildOrder[type];
        // A key that is replaced keeps its first position, so the build order stays the order of
        // first appearance.
        if (std::find(order.begin(), order.end(), entry.key) == order.end()) order.push_back(entry.key);
      }
      m_table[entry.key] = entry;
    }
    // The old connection is stopped after the lock is released, so its threads are waited for
    // without holding the table.
    if (replaced) replaced->stop();
    if (start) entry.connection->start();
  };

  for (const auto& record : profile.servers(kTypeMarketData)) add(record, true);
  // Depth connections are added but not started here; setDepthDisplay starts them.
  for (const auto& record : profile.servers(kTypeDepth)) add(record, false);
  if (quoteOnly) return;
  for (int type : {kTypeTrade, kTypeQuery, kTypeProxyTrade, kTypeProxyQuery}) {
    for (const auto& record : profile.servers(type)) add(record, true);
  }
}

std::shared_ptr<ManagedConnection> ConnectionManager::connection(int type, const std::string& role) const {
  std::lock_guard lock(m_mutex);
  auto it = m_table.find(keyOf(type, role));
  // A copy of the shared pointer is returned, so the connection stays alive even if build replaces
  // the entry meanwhile.
  return it == m_table.end() ? nullptr : it->second.connection;
}

std::shared_ptr<IMessageSender> ConnectionManager::lookup(int type, const std::string& role) const {
  auto c = connection(type, role);
  return c ? c->requestSender() : nullptr;
}

std::vector<std::shared_ptr<ManagedConnection>> ConnectionManager::connectionsOfType(int type) const {
  std::vector<std::shared_ptr<ManagedConnection>> result;
  // The range check guards the fixed array of seven order lists, whose index 0 is never filled by
  // build.
  if (type < 1 || type > 6) return result;
  std::lock_guard lock(m_mutex);
  for (const auto& key : m_buildOrder[type]) {
    auto it = m_table.find(key);
    if (it != m_table.end()) result.push_back(it->second.connection);
  }
  return result;
}

std::vector<ConnectionEntry> ConnectionManager::entries() const {
  std::lock_guard lock(m_mutex);
  std::vector<ConnectionEntry> result;
  for (const auto& [key, entry] : m_table) result.push_back(entry);
  return result;
}

void ConnectionManager::stopAll() {
  // Stopping waits for connection threads, so it runs outside the table lock
  // on a copy; the table itself is not changed.
  std::vector<std::shared_ptr<ManagedConnection>> all;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& [key, entry] : m_table) all.push_back(entry.connection);
  }
  // Every connection is asked to stop before any is waited for, so they wind down together rather
  // than one after another.
  for (const auto& c : all) c->requestStop();
  for (const auto& c : all) c->stop();
}

void ConnectionManager::setDepthDisplay(const std::string& marketRole, bool on) {
  auto c = connection(kTypeDepth, marketRole);
  if (!c) return;
  if (on) {
    // Stopping first means that switching the display on restarts a depth connection that is
    // already running.
    c->stop();  // "(re)started"
    c->start();
  } else {
    c->stop();
  }
}

}  // namespace velmora::gateway
