#pragma once

#include <memory>
#include <optional>
#include <string>

namespace velmora::gateway {

// Something a request can be handed to: one server connection.
class IMessageSender {
 public:
  virtual ~IMessageSender() = default;
  // Any thread. Sends the UTF-8 text as its GBK bytes; false when the
  // connection refused them (not connected, or the text has no GBK form).
  virtual bool send(const std::string& text) = 0;
};

// The connections of the account by server type and role name (the
// connection manager implements it). The shared pointer keeps a connection
// alive for the duration of a send even when the table replaces it.
class IConnectionLookup {
 public:
  virtual ~IConnectionLookup() = default;
  // Any thread; nothing when the account has no such connection.
  virtual std::shared_ptr<IMessageSender> lookup(int type, const std::string& role) const = 0;
};

// Server types as the login reply numbers them.
enum ServerType : int {
  kTypeMarketData = 1,
  kTypeDepth = 2,
  kTypeTrade = 3,
  kTypeQuery = 4,
  kTypeProxyTrade = 5,
  kTypeProxyQuery = 6,
};

constexpr const char* kRoleNameTrade = "TRADE";
constexpr const char* kRoleNameQuery = "QUERY";
constexpr const char* kRoleNameProxyTrade = "PROXYTRADE";
constexpr const char* kRoleNameProxyQuery = "PROXYQUERY";

// A connection of the table: its server type and role name.
struct ConnectionKey {
  int type = 0;
  const char* role = "";
};

// Which connection a route uses; nothing when the account has none for it.
std::optional<ConnectionKey> tradeRouteKey(const IConnectionLookup& lookup);
std::optional<ConnectionKey> thirdConnectionKey(const IConnectionLookup& lookup);

// With a proxy query connection: the proxy trade connection, or none.
// Otherwise the proxy trade connection when there is one, else the trade one.
std::shared_ptr<IMessageSender> tradeRoute(const IConnectionLookup& lookup);
std::shared_ptr<IMessageSender> queryRoute(const IConnectionLookup& lookup);
std::shared_ptr<IMessageSender> proxyQueryRoute(const IConnectionLookup& lookup);
// The trade connection, when a proxy query or proxy trade connection exists
// (customer orders arrive on it); otherwise none.
std::shared_ptr<IMessageSender> thirdConnection(const IConnectionLookup& lookup);

}  // namespace velmora::gateway
