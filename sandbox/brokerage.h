#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>

#include "sandbox/accept_pacer.h"
#include "sandbox/account_book.h"
#include "sandbox/connection.h"
#include "sandbox/market.h"
#include "sandbox/options.h"
#include "sandbox/replies.h"
#include "sandbox/trading_engine.h"

// The whole simulated brokerage behind the sandbox's ports: the login
// gateway, the assigned servers (trade, query, proxy trade, proxy query, one
// market data and one depth server per market), the quote feed, the
// simulated customers, the state file and the control commands.
//
// Threading: every member runs on the one thread that runs the io_context
// given at construction (open() may run before that thread starts). Nothing
// here blocks.
namespace velmora::sandbox {

class AdminLink;

class Brokerage : private Connection::Handler, private TradingEngine::Listener {
 public:
  // Orders of one page of an order list.
  static constexpr std::size_t kPageSize = 10;
  // An account's login mark stays known for this many later logins (of any account).
  static constexpr std::size_t kMaxMarks = 4096;

  Brokerage(asio::io_context& io, Options options);
  ~Brokerage() override;
  Brokerage(const Brokerage&) = delete;
  Brokerage& operator=(const Brokerage&) = delete;

  // Loads accounts and state, binds every port, starts the timers. False
  // with a reason when something cannot be opened. Warnings (bad account
  // lines) are reported and skipped.
  bool open(std::string* error, std::vector<std::string>* warnings);
  const Ports& ports() const { return m_ports; }
  // The services beside the brokerage's own servers, once they listen.
  void setKLinePort(int port) { m_ports.kline = port; }

  // Closes every listener and connection, stops the timers, saves the state.
  void shutdown();

  // One control command, one answer line ("ok ..." / "error ...").
  std::string admin(std::string_view line);
  // Commands served outside the brokerage (the deployment services): an
  // answer line, or empty for a command it does not know. I/O thread.
  void setAdminExtension(std::function<std::string(const std::vector<std::string>& words)> extension) {
    m_adminExtension = std::move(extension);
  }

 private:
  friend class AdminLink;

  struct Listener {
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
    std::unique_ptr<AcceptPacer> pacer;
    ServerRole role;
    std::string market;
    wire::Framing framing;
  };

  // Who a control command or a pending test action applies to.
  struct Target {
    std::optional<ServerRole> role;  // none: every role
    std::string market;              // empty: every market
    std::string account;             // empty: every account
  };

  struct LoginSession {
    std::string account;
    std::string mark;
    std::string range;
    bool guest = false;  // quote-only: market data only, no account
    std::uint64_t serial = 0;
  };

  // Connection::Handler
  void onRequest(Connection& connection, const std::string& request) override;
  void onClosed(Connection& connection) override;

  // TradingEngine::Listener
  void orderChanged(const Order& order) override;
  void positionChanged(const std::string& account, const std::string& code, OrderOrigin origin) override;
  void fundsChanged(const std::string& account, OrderOrigin origin) override;

  // Listening.
  bool listen(ServerRole role, const std::string& market, wire::Framing framing, int port, int& bound,
              std::string* error);
  void accept(Listener& listener);
  bool listenAdmin(int port, std::string* error);
  void acceptAdmin();

  // Login gateway (gateway_server.cpp).
  void handleGateway(Connection& connection, const std::string& request);
  // Refuses a login and slows or ends the connection that keeps failing.
  void refuseLogin(Connection& connection);
  const LoginSession& newSession(const std::string& account, const std::string& range, bool guest);
  std::vector<replies::ServerRecord> recordsFor(bool operatorAccount, bool guest, const std::string& range) const;
  replies::LoginAccepted acceptedReply(const LoginSession& session, const Account* account) const;
  static std::string guestKey(const std::string& name);
  void keepFallbackRecord(replies::LoginAccepted& reply, const std::string& name, const std::string& role);
  void forceOutPrevious(const std::string& account, const std::string& previousMark);

  // Re-login by mark at an assigned server (relogin.cpp). takeRefusal
  // consumes a pending "refuse-relogin" of the control port that matches.
  void handleRelogin(Connection& connection, const std::string& request);
  bool takeRefusal(const Connection& connection, const std::string& account);

  // Trade and query servers (trade_server.cpp, query_server.cpp).
  // Requests of a logged-in trade or query connection (re-logins are handled before).
  void handleTrade(Connection& connection, const std::string& request);
  void handleQuery(Connection& connection, const std::string& request);
  std::string ordersPage(const std::string& account, int kind, const std::string* from, const std::string* to,
                         int page) const;
  std::string clientList() const;
  // The latest report of every kept customer order (of today only when
  // asked) sent again to the operators' trade connections (of one operator
  // when named); returns how many orders.
  std::size_t reReportCustomerOrders(const std::string* operatorAccount, bool todayOnly);

  // Market data and depth (quote_feed.cpp).
  void welcomeMarket(Connection& connection);
  void welcomeDepth(Connection& connection);
  void scheduleQuotes();
  void publishQuotes(bool full);
  void publishCode(const std::string& code);
  // Admin "flood": steps the market far faster than the quote timer and
  // pushes every step, batched per millisecond, until the flood ends.
  std::string startFlood(std::uint64_t quotesPerSecond, double seconds);
  void floodTick();
  std::string floodStatus() const;
  std::string lastPrices() const;

  // Simulated customers (simulated_customers.cpp).
  void scheduleSimulation();
  void simulateOnce();

  // State file.
  void markDirty();
  void saveNow();

  // Sending, with the split-write hook of the control port.
  void send(Connection& connection, std::string_view text);
  std::vector<std::shared_ptr<Connection>> connectionsWhere(const Target& target, bool loggedInOnly) const;
  static bool matches(const Target& target, const Connection& connection);
  bool parseTarget(std::string_view roleText, std::string_view account, Target& target, std::string& error) const;
  std::string now() const;
  bool isOperator(const std::string& account) const;

  asio::io_context& m_io;
  Options m_options;
  std::function<std::string(const std::vector<std::string>&)> m_adminExtension;
  Ports m_ports;
  AccountBook m_accounts;
  Market m_market;
  TradingEngine m_engine;
  std::string m_statePath;

  std::vector<std::unique_ptr<Listener>> m_listeners;
  std::unique_ptr<asio::ip::tcp::acceptor> m_adminAcceptor;
  std::unique_ptr<AcceptPacer> m_adminPacer;
  // Below the descriptor limit, so that the control port can always accept.
  std::size_t m_maxConnections = 0;
  // Places of m_maxConnections only gateway connections take.
  static constexpr std::size_t kGatewayRoom = 32;
  std::size_t serviceConnectionCap() const;
  // Whether the servers can take this many more connections (a new login's).
  bool roomFor(std::size_t connections) const;
  std::map<std::uint64_t, std::shared_ptr<Connection>> m_connections;
  std::vector<std::shared_ptr<AdminLink>> m_adminLinks;
  std::uint64_t m_nextConnectionId = 1;

  std::map<std::string, LoginSession> m_sessionsByMark;
  std::map<std::string, std::string> m_currentMark;  // account → mark of its latest login
  std::uint64_t m_nextSerial = 1;
  // (name, market role) → server types (1 or 2) whose re-login was refused
  // most recently, so that the fallback re-login at the gateway answers with
  // the record of the server that refused (both share the market's name).
  std::map<std::pair<std::string, std::string>, std::deque<int>> m_refusedTypes;

  std::vector<Target> m_refuseNext;
  struct PendingSplit {
    Target target;
    std::vector<std::size_t> offsets;
  };
  std::vector<PendingSplit> m_splits;

  asio::steady_timer m_quoteTimer;
  asio::steady_timer m_simTimer;
  asio::steady_timer m_saveTimer;
  asio::steady_timer m_floodTimer;
  bool m_quotesPaused = false;
  struct Flood {
    std::uint64_t quotesPerSecond = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point end;
    std::uint64_t sent = 0;     // contract pushes
    std::uint64_t skipped = 0;  // pushes given up on because the sandbox fell behind
    bool running = false;
  } m_flood;
  // Control-port switches for the client's time-out and verdict paths.
  bool m_queryMuted = false;          // query requests get no answer
  std::string m_nextPasswordVerdict;  // answers the next editpwd@ instead of checking it
  // Accounts whose next new order on the trade role is read and forgotten,
  // as a request that was written when its connection dropped.
  std::vector<std::string> m_loseNextOrder;
  bool m_simulationOn = true;
  bool m_savePending = false;
  bool m_opened = false;
  bool m_shutDown = false;
  std::uint64_t m_quoteSteps = 0;
};

}  // namespace velmora::sandbox
