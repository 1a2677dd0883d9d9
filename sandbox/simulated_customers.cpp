// Simulated customers: accounts of kind "simulated" that place and cancel
// orders by themselves, so that the operator's console always has customer
// orders to follow and copy.
#include <chrono>
#include <cstdlib>
#include <random>

#include "sandbox/brokerage.h"

namespace velmora::sandbox {

namespace {

// A simulated customer's position stays within this many steps of its unit.
constexpr std::int64_t kMaxHeldSteps = 5;

}  // namespace

// Each tick re-arms the timer, so one call starts a loop. The loop ends when the wait fails (for
// example on cancel) or m_shutDown is set, and an interval of zero or less never starts it.
// m_simulationOn only skips the trading; the timer keeps running.
void Brokerage::scheduleSimulation() {
  if (m_options.simIntervalMs <= 0) return;
  m_simTimer.expires_after(std::chrono::milliseconds(m_options.simIntervalMs));
  m_simTimer.async_wait([this](asio::error_code ec) {
    if (ec || m_shutDown) return;
    if (m_simulationOn) simulateOnce();
    scheduleSimulation();
  });
}

// Picks one simulated account at random. If it has working orders, there is a 30% chance of
// cancelling the first one; otherwise it places one order on a random contract.
void Brokerage::simulateOnce() {
  std::vector<const Account*> customers;
  for (const auto& a : m_accounts.all()) {
    if (a.kind == AccountKind::Simulated) customers.push_back(&a);
  }
  if (customers.empty()) return;
  auto& random = m_market.random();
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  const Account& who = *customers[std::uniform_int_distribution<std::size_t>(0, customers.size() - 1)(random)];

  auto working = m_engine.workingOrdersOf(who.name);
  if (!working.empty() && chance(30)) {
    m_engine.cancelOrder(who.name, std::to_string(working.front()->id));
    return;
  }
  const auto& all = contracts();
  const ContractSpec& c = all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
  const QuoteState* q = m_market.quote(c.code);
  if (q == nullptr) return;
  const auto& book = m_engine.positionsOf(who.name);
  auto held = book.find(c.code);
  std::int64_t steps = held == book.end() ? 0 : held->second.quantity / c.unitStep;
  // steps is the held quantity in whole unit steps. At +5 or more it sells, at -5 or less it buys,
  // otherwise it flips a coin: quantity 600 with unitStep 100 gives 6 steps and a sell.
  bool buy = steps >= kMaxHeldSteps ? false : steps <= -kMaxHeldSteps ? true : chance(50);
  // 1 to 3 unit steps, so unitStep 100 orders 100, 200 or 300.
  std::int64_t lots = std::uniform_int_distribution<std::int64_t>(1, 3)(random);

  NewOrderFields order;
  order.code = c.code;
  order.quantity = std::to_string(lots * c.unitStep);
  order.side = buy ? "B" : "S";
  if (chance(70)) {
    order.type = "M";
  } else {
    order.type = "L";
    std::int64_t away = std::uniform_int_distribution<std::int64_t>(0, 2)(random);
    // The limit is 0 to 2 ticks off the touch, away from the market: a buy at or under the bid but
    // not below 1, a sell at or over the ask.
    order.price = formatTicks(c, buy ? std::max<std::int64_t>(1, q->bid - away) : q->ask + away);
  }
  // The cid joins a random number from 0 to 9999 with the steady clock's milliseconds.
  order.cid = std::to_string(std::uniform_int_distribution<int>(0, 9999)(random)) +
              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
  m_engine.placeOrder(who.name, OrderOrigin::Simulated, order, now());
}

}  // namespace velmora::sandbox
