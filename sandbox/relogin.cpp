// Re-login by login mark at an assigned server:
// "login@mark:M#name:U#loginrange:R#@" with M = md5hex(md5hex(password) +
// mark + R). The mark itself never travels, so the server tries the marks it
// issued to U: the current one for trade, query and proxy servers, any recent
// one for market data and depth.
#include "sandbox/brokerage.h"
#include "sandbox/request_fields.h"

namespace velmora::sandbox {

namespace {

constexpr std::size_t kMaxRefusalMemory = 4096;

}  // namespace

bool Brokerage::takeRefusal(const Connection& connection, const std::string& account) {
  for (auto it = m_refuseNext.begin(); it != m_refuseNext.end(); ++it) {
    if (it->role && *it->role != connection.role()) continue;
    if (!it->market.empty() && it->market != connection.market()) continue;
    if (!it->account.empty() && it->account != account) continue;
    m_refuseNext.erase(it);
    return true;
  }
  return false;
}

void Brokerage::handleRelogin(Connection& connection, const std::string& request) {
  auto fields = loginFields(request);
  const std::string digest = fields["mark"];
  const std::string name = fields["name"];
  const std::string range = fields["loginrange"];
  ServerRole role = connection.role();
  bool marketSide = role == ServerRole::Market || role == ServerRole::Depth;

  const LoginSession* matched = nullptr;
  const Account* account = m_accounts.find(name);
  if (account != nullptr && account->kind != AccountKind::Simulated && !takeRefusal(connection, name)) {
    if (marketSide) {
      for (const auto& [mark, session] : m_sessionsByMark) {
        if (session.guest || session.account != name) continue;
        if (m_accounts.checkMarkDigest(*account, mark, session.range, digest)) {
          matched = &session;
          break;
        }
      }
    } else if (auto current = m_currentMark.find(name); current != m_currentMark.end()) {
      auto it = m_sessionsByMark.find(current->second);
      if (it != m_sessionsByMark.end() && m_accounts.checkMarkDigest(*account, it->first, it->second.range, digest)) {
        matched = &it->second;
      }
    }
    bool proxy = role == ServerRole::ProxyTrade || role == ServerRole::ProxyQuery;
    if (matched != nullptr && proxy && account->kind != AccountKind::Operator) matched = nullptr;
  }
  if (matched == nullptr && marketSide && account == nullptr && !takeRefusal(connection, name)) {
    // Quote-only logins have no password the server knows: the name and the
    // range of a live quote-only login are all there is to check.
    if (auto current = m_currentMark.find(guestKey(name)); current != m_currentMark.end()) {
      auto it = m_sessionsByMark.find(current->second);
      if (it != m_sessionsByMark.end() && it->second.range == range) matched = &it->second;
    }
  }

  if (matched == nullptr) {
    send(connection, replies::loginRefused());
    bool known = account != nullptr || m_currentMark.count(guestKey(name)) != 0;
    if (marketSide && known) {
      if (m_refusedTypes.size() >= kMaxRefusalMemory) m_refusedTypes.clear();
      auto& types = m_refusedTypes[{name, connection.market()}];
      types.push_back(role == ServerRole::Market ? 1 : 2);
      if (types.size() > 8) types.pop_front();
    }
    return;
  }

  SessionInfo& s = connection.session();
  s.account = name;
  s.mark = matched->mark;
  s.loggedIn = true;
  s.superseded = false;
  if (role == ServerRole::Market) {
    welcomeMarket(connection);
  } else if (role == ServerRole::Depth) {
    welcomeDepth(connection);
  } else {
    send(connection, replies::reloginAccepted(name));
  }
}

}  // namespace velmora::sandbox
