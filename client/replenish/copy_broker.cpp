#include "client/replenish/copy_broker.h"

namespace velmora::replenish {

std::optional<std::string> StoreCopyBroker::boardOf(const std::string& code) const {
  auto info = m_store.findMarketInfo(code);
  if (!info) return std::nullopt;
  return info->boardName;
}

market::MarketRules StoreCopyBroker::rulesOf(const std::string& code) const {
  return m_store.marketRulesForCode(code);
}

std::optional<std::string> StoreCopyBroker::lastPrice(const std::string& code) const {
  auto contract = m_store.findContract(code);
  if (!contract) return std::nullopt;
  return contract->quote.last;
}

std::optional<market::OrderStateEntry> StoreCopyBroker::stateByRef(const std::string& clientRef) const {
  return m_store.findOrderStateByRef(clientRef);
}

std::optional<market::OrderStateEntry> StoreCopyBroker::stateById(const std::string& orderNumber) const {
  return m_store.findOrderStateById(orderNumber);
}

std::optional<std::string> StoreCopyBroker::limitRefusal(const std::string& code, const std::string& price,
                                                         const std::string& quantity) const {
  auto info = m_store.findMarketInfo(code);
  if (!info) return std::nullopt;
  return m_limits.limitRefusal(info->marketCode, price, quantity, lastPrice(code).value_or(std::string()));
}

namespace {

// The trade route's connection (for the operator, the proxy trade server)
// keeps its state in `trade`; `proxyTrade` is the customer-order connection.
bool tradeRouteDown(const gateway::ConnectionStates* states) {
  return states != nullptr && states->trade.load() != gateway::kLoggedIn;
}

}  // namespace

int StoreCopyBroker::placeOrder(const gateway::NewOrderRequest& request) {
  if (tradeRouteDown(m_states)) return gateway::kRequestNoConnection;
  int result = m_hub.send(platform::Msg::PlaceOrder, request);
  // A closed hub answers 0 without sending anything.
  return m_hub.isClosed() ? gateway::kRequestNoConnection : result;
}

int StoreCopyBroker::cancelOrder(const std::string& orderNumber) {
  if (tradeRouteDown(m_states)) return gateway::kRequestNoConnection;
  return gateway::sendCancelOrder(m_lookup, orderNumber);
}

void StoreCopyBroker::requestOrderStates() {
  // The desk's "全部" query: its pages put every order's state in the store.
  // Not before the query server has logged in (at start-up, after a drop):
  // the desk would tell the operator it is down, and the job asks again.
  if (m_states != nullptr && m_states->query.load() != gateway::kLoggedIn) return;
  m_hub.post(platform::Msg::AllOrdersQuery);
}

}  // namespace velmora::replenish
