// The login gateway: the login request, the fallback re-login of a single
// assigned server, and the forced logout of the previous login of an account.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "sandbox/brokerage.h"
#include "sandbox/request_fields.h"

namespace velmora::sandbox {

namespace {

constexpr const char* kDefaultRange = "SANDBOX";

// Guessing passwords is made slow: after a refused login the next answer on
// the connection waits, twice as long after each refusal up to a cap, and the
// connection is closed after a handful of refusals.
constexpr auto kFirstLoginDelay = std::chrono::milliseconds(200);
constexpr auto kMaxLoginDelay = std::chrono::milliseconds(1600);
constexpr int kMaxFailedLogins = 5;

// The range goes back in every server record; keep it to plain characters.
std::string safeRange(const std::string& range) {
  if (range.empty() || range.size() > 32) return kDefaultRange;
  for (char ch : range) {
    bool plain = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' ||
                 ch == '-' || ch == '.';
    if (!plain) return kDefaultRange;
  }
  return range;
}

}  // namespace

// Quote-only logins are kept apart from accounts of the same name.
std::string Brokerage::guestKey(const std::string& name) {
  return "\x01guest:" + name;
}

std::vector<replies::ServerRecord> Brokerage::recordsFor(bool operatorAccount, bool guest,
                                                         const std::string& range) const {
  std::vector<replies::ServerRecord> records;
  const std::string host = "127.0.0.1";
  for (const auto& m : markets()) {
    records.push_back({m.code, "M" + m.code, "market-" + m.code, host, m_ports.market.at(m.code), 1, range});
  }
  for (const auto& m : markets()) {
    records.push_back({m.code, "D" + m.code, "depth-" + m.code, host, m_ports.depth.at(m.code), 2, range});
  }
  if (guest) return records;
  records.push_back({"TRADE", "T1", "trade", host, m_ports.trade, 3, range});
  records.push_back({"QUERY", "Q1", "query", host, m_ports.query, 4, range});
  if (operatorAccount) {
    records.push_back({"PROXYTRADE", "P1", "proxytrade", host, m_ports.proxyTrade, 5, range});
    records.push_back({"PROXYQUERY", "P2", "proxyquery", host, m_ports.proxyQuery, 6, range});
  }
  return records;
}

replies::LoginAccepted Brokerage::acceptedReply(const LoginSession& session, const Account* account) const {
  replies::LoginAccepted reply;
  reply.mark = session.mark;
  reply.code = account ? account->code : "";
  reply.trademark = account ? "SIM" : "QUOTE";
  reply.loginRange = session.range;
  reply.nickname = account ? account->nickname : session.account;
  reply.records = recordsFor(account && account->kind == AccountKind::Operator, session.guest, session.range);
  return reply;
}

const Brokerage::LoginSession& Brokerage::newSession(const std::string& account, const std::string& range, bool guest) {
  if (m_sessionsByMark.size() >= kMaxMarks) {
    auto oldest = m_sessionsByMark.begin();
    for (auto it = m_sessionsByMark.begin(); it != m_sessionsByMark.end(); ++it) {
      if (it->second.serial < oldest->second.serial) oldest = it;
    }
    m_sessionsByMark.erase(oldest);
    std::erase_if(m_currentMark, [&](const auto& entry) { return m_sessionsByMark.count(entry.second) == 0; });
  }
  std::string mark;
  do {
    std::uniform_int_distribution<std::uint64_t> any;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(any(m_market.random())));
    mark = text;
  } while (m_sessionsByMark.count(mark) != 0);
  LoginSession session{account, mark, safeRange(range), guest, m_nextSerial++};
  m_currentMark[guest ? guestKey(account) : account] = mark;
  return m_sessionsByMark.emplace(mark, session).first->second;
}

void Brokerage::forceOutPrevious(const std::string& account, const std::string& previousMark) {
  for (auto& c : m_connections) {
    Connection& connection = *c.second;
    ServerRole role = connection.role();
    bool forcible = role == ServerRole::Trade || role == ServerRole::Query || role == ServerRole::ProxyTrade ||
                    role == ServerRole::ProxyQuery;
    SessionInfo& s = connection.session();
    if (!forcible || !s.loggedIn || s.superseded || s.account != account || s.mark != previousMark) continue;
    send(connection, replies::sameLogin());
    s.superseded = true;
    // Left open a moment so that the client reads the notice before the close.
    connection.later(std::chrono::milliseconds(m_options.forcedOutCloseMs), [](Connection& old) { old.close(); });
  }
}

void Brokerage::keepFallbackRecord(replies::LoginAccepted& reply, const std::string& name, const std::string& role) {
  // A market's data and depth servers share the market's name as role; the
  // server that refused the last re-login of this name decides which one.
  int wantedType = 0;
  if (auto it = m_refusedTypes.find({name, role}); it != m_refusedTypes.end() && !it->second.empty()) {
    wantedType = it->second.front();
    it->second.pop_front();
  }
  std::erase_if(reply.records, [&](const auto& r) {
    if (r.role != role) return true;
    return wantedType != 0 ? r.type != wantedType : r.type == 2;
  });
}

bool Brokerage::roomFor(std::size_t connections) const {
  return m_connections.size() + connections <= serviceConnectionCap();
}

void Brokerage::refuseLogin(Connection& connection) {
  send(connection, replies::loginRefused());
  int failures = ++connection.session().failedLogins;
  if (failures >= kMaxFailedLogins) {
    connection.closeAfterSending();
    return;
  }
  auto delay = kFirstLoginDelay;
  for (int i = 1; i < failures && delay < kMaxLoginDelay; ++i) delay *= 2;
  connection.holdRequests(std::min(delay, kMaxLoginDelay));
}

void Brokerage::handleGateway(Connection& connection, const std::string& request) {
  if (commandWord(request) != "login@") return;
  auto fields = loginFields(request);
  const std::string name = fields["uName"];
  const std::string digest = fields["uPwd"];
  const std::string range = fields["uRange"];
  const std::string role = fields["uContract"];
  if (AccountBook::validName(name)) connection.session().account = name;
  if (!AccountBook::validName(name) || digest.empty()) {
    refuseLogin(connection);
    return;
  }
  if (takeRefusal(connection, name)) {
    send(connection, replies::loginRefused());
    return;
  }

  if (range == m_options.quoteOnlyRange) {
    // Quote-only: no account, market data and depth only.
    auto current = m_currentMark.find(guestKey(name));
    const LoginSession* session = nullptr;
    if (!role.empty() && current != m_currentMark.end()) {
      auto it = m_sessionsByMark.find(current->second);
      if (it != m_sessionsByMark.end()) session = &it->second;
    }
    if (session == nullptr) session = &newSession(name, range, true);
    replies::LoginAccepted reply = acceptedReply(*session, nullptr);
    if (role.empty()) {
      send(connection, roomFor(reply.records.size()) ? replies::loginAccepted(reply) : replies::loginBusy());
      return;
    }
    keepFallbackRecord(reply, name, role);
    send(connection, reply.records.empty() ? replies::loginRefused() : replies::fallbackAccepted(reply));
    return;
  }

  const Account* account = m_accounts.find(name);
  if (account == nullptr || account->kind == AccountKind::Simulated || !m_accounts.checkLoginDigest(*account, digest)) {
    refuseLogin(connection);
    return;
  }

  if (role.empty()) {
    if (!roomFor(recordsFor(account->kind == AccountKind::Operator, false, kDefaultRange).size())) {
      // Said as such, so that the client tells its user instead of failing
      // to connect to every server it was given.
      send(connection, replies::loginBusy());
      return;
    }
    std::string previous;
    if (auto it = m_currentMark.find(name); it != m_currentMark.end()) previous = it->second;
    const LoginSession& session = newSession(name, range, false);
    if (!previous.empty()) forceOutPrevious(name, previous);
    send(connection, replies::loginAccepted(acceptedReply(session, account)));
    return;
  }

  // Fallback re-login of one connection: same login session, one record.
  const LoginSession* session = nullptr;
  if (auto it = m_currentMark.find(name); it != m_currentMark.end()) {
    auto found = m_sessionsByMark.find(it->second);
    if (found != m_sessionsByMark.end()) session = &found->second;
  }
  if (session == nullptr) session = &newSession(name, range, false);
  replies::LoginAccepted reply = acceptedReply(*session, account);
  keepFallbackRecord(reply, name, role);
  send(connection, reply.records.empty() ? replies::loginRefused() : replies::fallbackAccepted(reply));
}

}  // namespace velmora::sandbox
