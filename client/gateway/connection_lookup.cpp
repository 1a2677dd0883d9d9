/*
 * Chooses which connection each route uses from what the lookup holds. Every check is a fresh
 * lookup by type and role, so the answers follow the table as it stands at the call.
 */
#include "client/gateway/connection_lookup.h"

namespace velmora::gateway {

namespace {

constexpr ConnectionKey kTrade{kTypeTrade, kRoleNameTrade};
constexpr ConnectionKey kProxyTrade{kTypeProxyTrade, kRoleNameProxyTrade};
constexpr ConnectionKey kProxyQuery{kTypeProxyQuery, kRoleNameProxyQuery};

bool has(const IConnectionLookup& lookup, ConnectionKey key) {
  return lookup.lookup(key.type, key.role) != nullptr;
}

std::shared_ptr<IMessageSender> senderOf(const IConnectionLookup& lookup, std::optional<ConnectionKey> key) {
  return key ? lookup.lookup(key->type, key->role) : nullptr;
}

}  // namespace

std::optional<ConnectionKey> tradeRouteKey(const IConnectionLookup& lookup) {
  bool proxyTrade = has(lookup, kProxyTrade);
  // With a proxy query connection, the trade route is the proxy trade one or nothing, never the
  // plain trade one: proxy query plus trade alone gives nothing.
  if (has(lookup, kProxyQuery)) return proxyTrade ? std::optional(kProxyTrade) : std::nullopt;
  if (proxyTrade) return kProxyTrade;
  return has(lookup, kTrade) ? std::optional(kTrade) : std::nullopt;
}

std::optional<ConnectionKey> thirdConnectionKey(const IConnectionLookup& lookup) {
  // Trade counts as the third connection only beside a proxy connection; trade on its own gives
  // nothing.
  if (!has(lookup, kProxyQuery) && !has(lookup, kProxyTrade)) return std::nullopt;
  return has(lookup, kTrade) ? std::optional(kTrade) : std::nullopt;
}

std::shared_ptr<IMessageSender> tradeRoute(const IConnectionLookup& lookup) {
  return senderOf(lookup, tradeRouteKey(lookup));
}

std::shared_ptr<IMessageSender> queryRoute(const IConnectionLookup& lookup) {
  return lookup.lookup(kTypeQuery, kRoleNameQuery);
}

std::shared_ptr<IMessageSender> proxyQueryRoute(const IConnectionLookup& lookup) {
  return lookup.lookup(kTypeProxyQuery, kRoleNameProxyQuery);
}

std::shared_ptr<IMessageSender> thirdConnection(const IConnectionLookup& lookup) {
  return senderOf(lookup, thirdConnectionKey(lookup));
}

}  // namespace velmora::gateway
