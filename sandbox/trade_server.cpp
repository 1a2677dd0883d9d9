// The trade and proxy trade servers: "neworder@code|price|qty|side|type|cid|"
// and "cancleorder@oid". Answers are the "OrderInfo" pushes of the engine.
#include <algorithm>

#include "sandbox/brokerage.h"
#include "sandbox/request_fields.h"

namespace velmora::sandbox {

void Brokerage::handleTrade(Connection& connection, const std::string& request) {
  std::string_view word = commandWord(request);
  const SessionInfo& s = connection.session();
  OrderOrigin origin = connection.role() == ServerRole::ProxyTrade ? OrderOrigin::ProxyTrade : OrderOrigin::Trade;
  if (word == "neworder@") {
    auto lost = std::find(m_loseNextOrder.begin(), m_loseNextOrder.end(), s.account);
    if (lost != m_loseNextOrder.end() && origin == OrderOrigin::Trade) {
      m_loseNextOrder.erase(lost);
      return;
    }
    auto f = requestFields(request, '|');
    f.resize(6);
    m_engine.placeOrder(s.account, origin, NewOrderFields{f[0], f[1], f[2], f[3], f[4], f[5]}, now());
  } else if (word == "cancleorder@") {
    // An id of no order of this account is ignored: answering for it could
    // only name a row the client does not have.
    m_engine.cancelOrder(s.account, std::string_view(request).substr(word.size()));
  }
}

}  // namespace velmora::sandbox
