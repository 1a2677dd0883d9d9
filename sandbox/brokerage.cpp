/*
 * Builds and runs the simulated brokerage. open() creates the state folder, loads the accounts and
 * the state, binds loopback listeners for the gateway, the four service roles, and a market and a
 * depth server per market, then the control port, and starts the quote and simulation timers.
 * Accepted sockets become Connection objects, kept in m_connections until onClosed removes them.
 * onRequest routes requests by role, and the engine's callbacks push order, position and fund
 * reports to matching logged-in connections and start a delayed save. send applies any pending
 * split write, and shutdown stops everything and saves once.
 */
#include "sandbox/brokerage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <random>

#include "sandbox/admin_link.h"
#include "sandbox/request_fields.h"
#include "sandbox/state_file.h"

namespace velmora::sandbox {

namespace {

// markDirty collects every change within this delay into a single save.
constexpr auto kSaveDelay = std::chrono::milliseconds(200);
// Client connections at most (the descriptor limit may allow fewer): 16 a
// login at most, so about a thousand logged-in clients.
constexpr std::size_t kMaxConnections = 16384;
constexpr std::size_t kMaxAdminLinks = 64;
// Connections that never log in do not hold a place for long; a gateway
// connection has done its work after one exchange.
constexpr auto kLoginDeadline = std::chrono::seconds(60);
constexpr auto kGatewayLifetime = std::chrono::seconds(120);

// A given seed makes runs repeatable. Otherwise two random_device draws are mixed with the steady
// clock.
std::uint64_t seedOf(const Options& options) {
  if (options.seeded) return options.seed;
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// CL, SI and FEC push with the "^^N~~" header, GC and ASM with "#@" ends,
// so that a client meets both framings on the market data servers.
wire::Framing marketFraming(const std::string& code) {
  return code == "GC" || code == "ASM" ? wire::Framing::Hash : wire::Framing::Caret;
}

// Creates each prefix ending at a '/', then the whole path, each with mode 0700; parts that
// already exist are accepted. For "/a/b" it makes "/a" and then "/a/b". A '/' at index 0 is
// skipped, so there is no mkdir of an empty string.
bool makeFolder(const std::string& path) {
  std::string partial;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      partial = path.substr(0, i);
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

Brokerage::Brokerage(asio::io_context& io, Options options)
    : m_io(io),
      m_options(std::move(options)),
      m_market(seedOf(m_options)),
      m_engine(m_market, *this),
      m_quoteTimer(io),
      m_simTimer(io),
      m_saveTimer(io),
      m_floodTimer(io) {}

Brokerage::~Brokerage() = default;

bool Brokerage::open(std::string* error, std::vector<std::string>* warnings) {
  if (!m_options.stateDir.empty()) {
    if (!makeFolder(m_options.stateDir)) {
      if (error) *error = "cannot create " + m_options.stateDir;
      return false;
    }
    m_statePath = m_options.stateDir + "/state.json";
  }
  std::string accountsPath = m_options.accountsFile;
  // Without an accounts file, the state folder's accounts.txt is used. With neither, the demo
  // accounts stay in memory only.
  if (accountsPath.empty() && !m_options.stateDir.empty()) accountsPath = m_options.stateDir + "/accounts.txt";
  if (accountsPath.empty()) {
    m_accounts.useDefaults();
  } else {
    // Checked before load, because load writes the file when it is missing.
    bool existed = ::access(accountsPath.c_str(), F_OK) == 0;
    if (!m_accounts.load(accountsPath, error, warnings)) return false;
    if (!existed && warnings) warnings->push_back("created " + accountsPath + " with the demo accounts");
  }
  // Added after loading, so that the simulated names skip names found in the file.
  m_accounts.addSimulated(m_options.simCustomers);
  if (!m_statePath.empty() && !loadState(m_statePath, m_engine, m_market, error)) return false;

  // Lowered when the descriptor limit is too low for kMaxConnections.
  m_maxConnections = connectionCapForDescriptorLimit(kMaxConnections);
  if (m_maxConnections < kMaxConnections && warnings) {
    warnings->push_back("the descriptor limit allows at most " + std::to_string(m_maxConnections) + " connections");
  }
  int base = m_options.basePort;
  // A base port of 0 gives every role an ephemeral port, and the bound ports go to m_ports.
  // Otherwise trade is at base, query at +1, proxy trade at +2, proxy query at +3, and market and
  // depth at +9 and +19 plus the market's index. With base 7000, the second market gets 7010 and
  // 7020.
  auto at = [base](int offset) { return base == 0 ? 0 : base + offset; };
  if (!listen(ServerRole::Gateway, "", wire::Framing::Hash, m_options.gatewayPort, m_ports.gateway, error) ||
      !listen(ServerRole::Trade, "", wire::Framing::Hash, at(0), m_ports.trade, error) ||
      !listen(ServerRole::Query, "", wire::Framing::Caret, at(1), m_ports.query, error) ||
      !listen(ServerRole::ProxyTrade, "", wire::Framing::Hash, at(2), m_ports.proxyTrade, error) ||
      !listen(ServerRole::ProxyQuery, "", wire::Framing::Hash, at(3), m_ports.proxyQuery, error)) {
    return false;
  }
  int index = 0;
  for (const auto& m : markets()) {
    if (!listen(ServerRole::Market, m.code, marketFraming(m.code), at(9 + index), m_ports.market[m.code], error) ||
        !listen(ServerRole::Depth, m.code, wire::Framing::Caret, at(19 + index), m_ports.depth[m.code], error)) {
      return false;
    }
    ++index;
  }
  if (!listenAdmin(m_options.adminPort, error)) return false;
  m_simulationOn = m_options.simIntervalMs > 0;
  // Set only after everything opened, so that saveNow never writes the state of a failed open.
  m_opened = true;
  scheduleQuotes();
  scheduleSimulation();
  return true;
}

// The open, set_option, bind and listen steps stop at the first error. The actual port goes to
// `bound`, which matters when port is 0.
bool Brokerage::listen(ServerRole role, const std::string& market, wire::Framing framing, int port, int& bound,
                       std::string* error) {
  auto listener = std::make_unique<Listener>();
  listener->acceptor = std::make_unique<asio::ip::tcp::acceptor>(m_io);
  listener->pacer = std::make_unique<AcceptPacer>(m_io.get_executor());
  listener->role = role;
  listener->market = market;
  listener->framing = framing;
  asio::error_code ec;
  asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  auto& acceptor = *listener->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) {
      *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for " + std::string(roleName(role)) +
               (market.empty() ? "" : " " + market) + ": " + ec.message();
    }
    return false;
  }
  bound = acceptor.local_endpoint().port();
  // Listeners are held by unique_ptr, so the reference captured by the accept callback stays valid
  // as the vector grows.
  m_listeners.push_back(std::move(listener));
  accept(*m_listeners.back());
  return true;
}

void Brokerage::accept(Listener& listener) {
  // The listener is re-armed through its pacer after every accept, including failed ones. After
  // shutdown it is not re-armed.
  listener.acceptor->async_accept([this, &listener](asio::error_code ec, asio::ip::tcp::socket socket) {
    if (m_shutDown) return;
    if (!ec) {
      // The last places are the gateway's, so that it can always say when
      // the servers are full instead of leaving a client to retry.
      std::size_t limit = listener.role == ServerRole::Gateway ? m_maxConnections : serviceConnectionCap();
      // A connection over the limit is closed without a word.
      if (m_connections.size() >= limit) {
        asio::error_code ignored;
        socket.close(ignored);
      } else {
        auto connection =
            std::make_shared<Connection>(std::move(socket), m_nextConnectionId++, listener.role, listener.market,
                                         listener.framing, static_cast<Connection::Handler&>(*this));
        m_connections.emplace(connection->id(), connection);
        connection->start();
        if (listener.role == ServerRole::Gateway) {
          // A gateway connection is closed after its lifetime in any case. Other connections are
          // closed at the deadline only if they have not logged in.
          connection->later(kGatewayLifetime, [](Connection& c) { c.close(); });
        } else {
          connection->later(kLoginDeadline, [](Connection& c) {
            if (!c.session().loggedIn) c.close();
          });
        }
      }
    }
    listener.pacer->next(ec, [this, &listener] { accept(listener); });
  });
}

std::size_t Brokerage::serviceConnectionCap() const {
  // With 16384 places, service roles get 16352. With 40 or fewer places, half, so 40 gives 20.
  return m_maxConnections > 2 * kGatewayRoom ? m_maxConnections - kGatewayRoom : m_maxConnections / 2;
}

bool Brokerage::listenAdmin(int port, std::string* error) {
  m_adminAcceptor = std::make_unique<asio::ip::tcp::acceptor>(m_io);
  m_adminPacer = std::make_unique<AcceptPacer>(m_io.get_executor());
  asio::error_code ec;
  asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  m_adminAcceptor->open(endpoint.protocol(), ec);
  if (!ec) m_adminAcceptor->set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) m_adminAcceptor->bind(endpoint, ec);
  if (!ec) m_adminAcceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for admin: " + ec.message();
    return false;
  }
  m_ports.admin = m_adminAcceptor->local_endpoint().port();
  acceptAdmin();
  return true;
}

void Brokerage::acceptAdmin() {
  m_adminAcceptor->async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
    if (m_shutDown) return;
    if (!ec) {
      // Closed links are pruned before the cap check. A link over the cap is never started, and
      // its socket closes when it goes out of scope.
      std::erase_if(m_adminLinks, [](const auto& link) { return !link->isOpen(); });
      if (m_adminLinks.size() < kMaxAdminLinks) {
        auto link = std::make_shared<AdminLink>(std::move(socket), *this);
        m_adminLinks.push_back(link);
        link->start();
      }
    }
    m_adminPacer->next(ec, [this] { acceptAdmin(); });
  });
}

// Runs once. The listeners stop first, so that no new connection arrives while the others close.
void Brokerage::shutdown() {
  if (m_shutDown) return;
  m_shutDown = true;
  asio::error_code ignored;
  for (auto& l : m_listeners) {
    l->acceptor->close(ignored);
    l->pacer->cancel();
  }
  if (m_adminAcceptor) m_adminAcceptor->close(ignored);
  if (m_adminPacer) m_adminPacer->cancel();
  for (auto& link : m_adminLinks) link->close();
  m_adminLinks.clear();
  // A copy is walked, so the loop stays valid if closing a connection erases it from m_connections
  // through onClosed.
  auto open = m_connections;
  for (auto& [id, c] : open) c->close();
  m_quoteTimer.cancel();
  m_simTimer.cancel();
  m_floodTimer.cancel();
  m_saveTimer.cancel();
  // Saves after the timers are cancelled, so that a pending delayed save does not also run.
  saveNow();
}

// Gateway connections handle everything themselves. On other roles, "login@" is taken before the
// login check, since it is how a connection logs in.
void Brokerage::onRequest(Connection& connection, const std::string& request) {
  if (m_shutDown) return;
  if (connection.role() == ServerRole::Gateway) {
    handleGateway(connection, request);
    return;
  }
  // Every assigned server takes its re-login first and serves nothing else
  // to a connection that is not (or no longer) logged in.
  if (commandWord(request) == "login@") {
    handleRelogin(connection, request);
    return;
  }
  const SessionInfo& s = connection.session();
  if (!s.loggedIn || s.superseded) return;
  switch (connection.role()) {
    case ServerRole::Gateway:
      return;
    case ServerRole::Trade:
    case ServerRole::ProxyTrade:
      handleTrade(connection, request);
      return;
    case ServerRole::Query:
    case ServerRole::ProxyQuery:
      handleQuery(connection, request);
      return;
    case ServerRole::Market:
    case ServerRole::Depth:
      return;
  }
}

void Brokerage::onClosed(Connection& connection) {
  m_connections.erase(connection.id());
}

void Brokerage::send(Connection& connection, std::string_view text) {
  std::vector<std::size_t> offsets;
  // Only the first pending split that matches is used and removed, so each queued split affects
  // one message.
  for (auto it = m_splits.begin(); it != m_splits.end(); ++it) {
    if (matches(it->target, connection)) {
      offsets = it->offsets;
      m_splits.erase(it);
      break;
    }
  }
  connection.send(text, offsets);
}

// An unset role, an empty market or an empty account matches anything.
bool Brokerage::matches(const Target& target, const Connection& connection) {
  if (target.role && *target.role != connection.role()) return false;
  if (!target.market.empty() && target.market != connection.market()) return false;
  return target.account.empty() || target.account == connection.session().account;
}

std::vector<std::shared_ptr<Connection>> Brokerage::connectionsWhere(const Target& target, bool loggedInOnly) const {
  std::vector<std::shared_ptr<Connection>> out;
  for (const auto& [id, c] : m_connections) {
    if (!c->isOpen() || !matches(target, *c)) continue;
    if (loggedInOnly && (!c->session().loggedIn || c->session().superseded)) continue;
    out.push_back(c);
  }
  return out;
}

// Local time as "YYYY-MM-DD HH:MM:SS".
std::string Brokerage::now() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

bool Brokerage::isOperator(const std::string& account) const {
  const Account* a = m_accounts.find(account);
  return a != nullptr && a->kind == AccountKind::Operator;
}

// A non-simulated order is reported to its owner's connections on the role it came through. Any
// order of a known non-operator account, simulated ones included, is also reported to every
// operator logged in on the trade role.
void Brokerage::orderChanged(const Order& order) {
  markDirty();
  if (order.origin != OrderOrigin::Simulated) {
    Target own{order.origin == OrderOrigin::ProxyTrade ? ServerRole::ProxyTrade : ServerRole::Trade, "", order.account};
    std::string text = replies::orderInfo(order);
    for (auto& c : connectionsWhere(own, true)) send(*c, text);
  }
  const Account* account = m_accounts.find(order.account);
  if (account == nullptr || account->kind == AccountKind::Operator) return;
  // The operator's trade connection carries every customer's order reports.
  std::string text = replies::customerOrderInfo(order);
  for (auto& c : connectionsWhere(Target{ServerRole::Trade, "", ""}, true)) {
    if (isOperator(c->session().account)) send(*c, text);
  }
}

void Brokerage::positionChanged(const std::string& account, const std::string& code, OrderOrigin origin) {
  if (origin == OrderOrigin::Simulated) return;
  const auto& book = m_engine.positionsOf(account);
  auto it = book.find(code);
  // A code without a position is pushed as an empty Position.
  std::string text = replies::positionPush(code, it == book.end() ? Position{} : it->second);
  Target own{origin == OrderOrigin::ProxyTrade ? ServerRole::ProxyTrade : ServerRole::Trade, "", account};
  for (auto& c : connectionsWhere(own, true)) send(*c, text);
}

void Brokerage::fundsChanged(const std::string& account, OrderOrigin origin) {
  if (origin == OrderOrigin::Simulated) return;
  std::string text = replies::summary(m_engine.summaryOf(account));
  Target own{origin == OrderOrigin::ProxyTrade ? ServerRole::ProxyTrade : ServerRole::Trade, "", account};
  for (auto& c : connectionsWhere(own, true)) send(*c, text);
}

// At most one save timer is pending at a time, and none after shutdown or without a state file.
void Brokerage::markDirty() {
  if (m_statePath.empty() || m_savePending || m_shutDown) return;
  m_savePending = true;
  m_saveTimer.expires_after(kSaveDelay);
  m_saveTimer.async_wait([this](asio::error_code ec) {
    // A cancelled timer, as during shutdown, does not save.
    if (ec) return;
    saveNow();
  });
}

void Brokerage::saveNow() {
  // Cleared first, so that markDirty can schedule the next save.
  m_savePending = false;
  // A state that did not load (or an open that failed) must not replace the file.
  if (m_statePath.empty() || !m_opened) return;
  saveState(m_statePath, m_engine, m_market, nullptr);
}

}  // namespace velmora::sandbox
