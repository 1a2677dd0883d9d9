#include "client/gateway/connection_lookup.h"

namespace velmora::gateway {

std::shared_ptr<IMessageSender> tradeRoute(const IConnectionLookup& lookup) {
  auto proxyTrade = lookup.lookup(kTypeProxyTrade, kRoleNameProxyTrade);
  if (lookup.lookup(kTypeProxyQuery, kRoleNameProxyQuery)) return proxyTrade;
  if (proxyTrade) return proxyTrade;
  return lookup.lookup(kTypeTrade, kRoleNameTrade);
}

std::shared_ptr<IMessageSender> queryRoute(const IConnectionLookup& lookup) {
  return lookup.lookup(kTypeQuery, kRoleNameQuery);
}

std::shared_ptr<IMessageSender> proxyQueryRoute(const IConnectionLookup& lookup) {
  return lookup.lookup(kTypeProxyQuery, kRoleNameProxyQuery);
}

std::shared_ptr<IMessageSender> thirdConnection(const IConnectionLookup& lookup) {
  if (!lookup.lookup(kTypeProxyQuery, kRoleNameProxyQuery) && !lookup.lookup(kTypeProxyTrade, kRoleNameProxyTrade)) {
    return nullptr;
  }
  return lookup.lookup(kTypeTrade, kRoleNameTrade);
}

}  // namespace velmora::gateway
