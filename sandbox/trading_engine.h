#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/market.h"
#include "sandbox/orders.h"

// The brokerage's books: orders, positions and cash per account, and the
// matching of working orders against the simulated market. Market orders take
// the best ask or bid at once, limit orders fill when the market crosses their
// price, stop orders wait (PreSubmitted) until the last price reaches them and
// then trade as market orders. An order larger than the quantity shown at the
// best price fills over several quote steps. Not thread-safe: the sandbox's
// I/O thread owns it; the listener is called on that thread, inside the call
// that caused the change.
namespace velmora::sandbox {

struct NewOrderFields {
  std::string code;
  std::string price;
  std::string quantity;
  std::string side;
  std::string type;
  std::string cid;
};

struct AccountSummary {
  double netLiquidation = 0;
  double initialMargin = 0;
  double maintenanceMargin = 0;
  double availableFunds = 0;
  double excessLiquidity = 0;
};

class TradingEngine {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void orderChanged(const Order& order) = 0;
    virtual void positionChanged(const std::string& account, const std::string& code, OrderOrigin origin) = 0;
    virtual void fundsChanged(const std::string& account, OrderOrigin origin) = 0;
  };

  static constexpr double kStartingCash = 1000000.0;
  static constexpr std::size_t kMaxWorkingOrders = 200;  // per account
  static constexpr std::int64_t kMaxQuantity = 10000000;
  static constexpr std::size_t kMaxKeptOrders = 20000;  // older final orders are forgotten

  TradingEngine(Market& market, Listener& listener) : m_market(market), m_listener(listener) {}

  // Final orders forgotten since the start to stay within kMaxKeptOrders.
  std::size_t forgottenOrders() const { return m_forgotten; }

  // Records the order as Received, then validates it (Inactive when the code,
  // side, type, quantity or price is wrong, or the funds do not cover it),
  // then submits and matches it. `now` is "YYYY-MM-DD HH:MM:SS".
  // A refused order carries its reason.
  void placeOrder(const std::string& account, OrderOrigin origin, const NewOrderFields& fields, const std::string& now);

  // Outside the trading session every new order is refused.
  void setSessionOpen(bool open) { m_sessionOpen = open; }
  bool sessionOpen() const { return m_sessionOpen; }

  // Cancels a working order of the account (PendingCancel, then Cancelled);
  // an order already final is reported again as it is. False when the id
  // names no order of that account.
  bool cancelOrder(const std::string& account, std::string_view orderId);

  // Matches the working orders of `code` against its current quote.
  void match(const std::string& code);

  const Order* findOrder(std::int64_t id) const;
  const std::map<std::int64_t, Order>& orders() const { return m_orders; }
  std::vector<const Order*> workingOrdersOf(const std::string& account) const;
  const std::map<std::string, Position>& positionsOf(const std::string& account) const;
  double cashOf(const std::string& account) const;
  AccountSummary summaryOf(const std::string& account) const;

  // Restoring a saved state (before any trading).
  void restoreCash(const std::string& account, double cash) { m_cash[account] = cash; }
  void restorePosition(const std::string& account, const std::string& code, const Position& p);
  void restoreOrder(const Order& order);
  const std::map<std::string, double>& allCash() const { return m_cash; }
  const std::map<std::string, std::map<std::string, Position>>& allPositions() const { return m_positions; }
  std::int64_t nextOrderId() const { return m_nextId; }
  void setNextOrderId(std::int64_t id) { m_nextId = std::max(m_nextId, id); }

 private:
  void submit(Order& order);
  void tryExecute(Order& order);
  void applyFill(Order& order, std::int64_t priceTicks, std::int64_t quantity);
  bool fundsCover(const Order& order, const std::string& account) const;
  // Why the order cannot be accepted; empty when it can.
  std::string refusalOf(Order& order, const std::string& account) const;
  void forgetOldOrders();
  void addWorking(const Order& order);
  void dropWorking(const Order& order);

  Market& m_market;
  Listener& m_listener;
  std::int64_t m_nextId = 1001;
  bool m_sessionOpen = true;
  std::map<std::int64_t, Order> m_orders;
  std::set<std::int64_t> m_working;
  // The same ids by account: every new order counts its account's working
  // orders, which must not cost a walk over everyone's.
  std::map<std::string, std::set<std::int64_t>> m_workingByAccount;
  std::map<std::string, double> m_cash;
  std::map<std::string, std::map<std::string, Position>> m_positions;
  std::size_t m_forgotten = 0;
  std::size_t m_nextTrimAbove = 0;
};

}  // namespace velmora::sandbox
