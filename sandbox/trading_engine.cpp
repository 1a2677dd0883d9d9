/*
 * Keeps each account's orders, positions and cash, and fills orders against the Market's quotes.
 * placeOrder drafts an order and validates it through refusalOf, then either marks it Inactive or
 * submits it. Both submit and match reach tryExecute, which takes quantity from the market and
 * books it with applyFill. Working orders are tracked both in m_working and per account, kept in
 * step by addWorking and dropWorking.
 */
#include "sandbox/trading_engine.h"

#include <cstdlib>

#include "sandbox/echo_text.h"

namespace velmora::sandbox {

namespace {

// Only plain digits, at most nine of them; anything else, such as "12a" or "-5", gives 0, which
// refusalOf refuses as an invalid quantity.
std::int64_t parseQuantity(std::string_view text) {
  if (text.empty() || text.size() > 9) return 0;
  std::int64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    v = v * 10 + (ch - '0');
  }
  return v;
}

std::int64_t magnitude(std::int64_t v) {
  return v < 0 ? -v : v;
}

// Gives the single character when it is one of the allowed letters, otherwise '?'; both "b" and
// "BS" give '?'.
char pick(std::string_view text, std::string_view letters) {
  return text.size() == 1 && letters.find(text[0]) != std::string_view::npos ? text[0] : '?';
}

}  // namespace

void TradingEngine::placeOrder(const std::string& account, OrderOrigin origin, const NewOrderFields& fields,
                               const std::string& now) {
  Order draft;
  // The id is taken before validation, so refused orders also use up ids and stay in m_orders.
  draft.id = m_nextId++;
  draft.account = account;
  draft.origin = origin;
  draft.cid = cleanEcho(fields.cid);
  draft.code = cleanEcho(fields.code);
  draft.priceText = cleanEcho(fields.price);
  draft.side = pick(fields.side, "BS");
  draft.type = pick(fields.type, "MLS");
  draft.quantity = parseQuantity(fields.quantity);
  draft.time = now;
  Order& order = m_orders.emplace(draft.id, draft).first->second;
  m_listener.orderChanged(order);

  // refusalOf also fills in priceTicks for non-market orders, which fundsCover and tryExecute then
  // use.
  order.reason = refusalOf(order, account);
  if (!order.reason.empty()) {
    order.state = OrderState::Inactive;
    m_listener.orderChanged(order);
  } else {
    submit(order);
  }
  // Runs last because it may erase final orders, and the order reference is not used after this
  // point.
  forgetOldOrders();
}

// The first failing check wins: an unknown code is reported even when the session is closed, and
// the price is parsed before fundsCover needs it.
std::string TradingEngine::refusalOf(Order& order, const std::string& account) const {
  const ContractSpec* contract = findContract(order.code);
  if (contract == nullptr) return "合约不存在";
  if (!m_sessionOpen) return "不在交易时段";
  if (order.side == '?') return "买卖方向无效";
  if (order.type == '?') return "委托类型无效";
  if (order.quantity < 1) return "数量无效";
  if (order.quantity > kMaxQuantity) return "数量超过账户单笔上限 " + std::to_string(kMaxQuantity);
  if (order.type != 'M') {
    auto ticks = parsePriceTicks(*contract, order.priceText);
    if (!ticks) return "价格无效";
    order.priceTicks = *ticks;
  }
  if (workingOrdersOf(account).size() >= kMaxWorkingOrders) return "未成交委托过多";
  if (!fundsCover(order, account)) return "可用资金不足";
  return {};
}

void TradingEngine::submit(Order& order) {
  // Added to the working sets before execution is tried, so an immediate full fill can remove it
  // again through dropWorking.
  order.state = order.type == 'S' ? OrderState::PreSubmitted : OrderState::Submitted;
  addWorking(order);
  m_listener.orderChanged(order);
  tryExecute(order);
}

void TradingEngine::tryExecute(Order& order) {
  const QuoteState* q = m_market.quote(order.code);
  if (q == nullptr) return;
  bool buying = order.side == 'B';
  // Example: a buy stop at 500 ticks waits while last is 498 and triggers once last reaches 500; a
  // sell stop triggers at or below its price. After that it fills like a market order, since only
  // type 'L' is checked against a limit.
  if (order.type == 'S' && !order.triggered) {
    bool reached = buying ? q->last >= order.priceTicks : q->last <= order.priceTicks;
    if (!reached) return;
    order.triggered = true;
    order.state = OrderState::Submitted;
    m_listener.orderChanged(order);
  }
  // Fills happen at the ask or bid, not at the limit: a buy limit at 100 with the ask at 99 fills
  // at 99.
  std::int64_t price = buying ? q->ask : q->bid;
  bool marketable = order.type != 'L' || (buying ? price <= order.priceTicks : price >= order.priceTicks);
  if (!marketable) return;
  // The market may give less than asked; the order then stays working for later match calls.
  std::int64_t got = m_market.take(order.code, buying, order.quantity - order.filled);
  if (got > 0) applyFill(order, price, got);
}

void TradingEngine::applyFill(Order& order, std::int64_t priceTicks, std::int64_t quantity) {
  const ContractSpec& contract = *findContract(order.code);
  order.filled += quantity;
  order.valueTicks += priceTicks * quantity;
  double fee = std::max(contract.minFee, static_cast<double>(quantity) * contract.feePerUnit);
  order.fee += fee;

  double price = ticksToPrice(contract, priceTicks);
  double& cash = m_cash.try_emplace(order.account, kStartingCash).first->second;
  Position& p = m_positions[order.account][order.code];
  std::int64_t delta = order.side == 'B' ? quantity : -quantity;
  // Flat or adding on the same side: the average cost is weighted by quantity, so long 2 at 10
  // plus a buy of 3 at 15 gives 65 over 5, an average of 13. Cash moves only by fees and realised
  // profit.
  if (p.quantity == 0 || (p.quantity > 0) == (delta > 0)) {
    double cost = static_cast<double>(magnitude(p.quantity)) * p.averageCost + static_cast<double>(quantity) * price;
    p.quantity += delta;
    p.averageCost = cost / static_cast<double>(magnitude(p.quantity));
  } else {
    // Reducing or reversing: only the closed part realises profit. Long 5 at 13 and a sell of 7 at
    // 16 with multiplier 10 closes 5, adds 150 to cash, and leaves -2 at 16.
    std::int64_t closing = std::min(quantity, magnitude(p.quantity));
    double direction = p.quantity > 0 ? 1.0 : -1.0;
    cash += (price - p.averageCost) * static_cast<double>(closing) * contract.multiplier * direction;
    p.quantity += delta;
    if (p.quantity == 0) {
      p.averageCost = 0;
    } else if ((p.quantity > 0) == (delta > 0)) {
      p.averageCost = price;  // the fill turned the position over
    }
  }
  cash -= fee;
  if (order.filled >= order.quantity) {
    order.state = OrderState::Filled;
    dropWorking(order);
  }
  std::string account = order.account;
  std::string code = order.code;
  OrderOrigin origin = order.origin;
  m_listener.orderChanged(order);
  m_listener.positionChanged(account, code, origin);
  m_listener.fundsChanged(account, origin);
  auto& book = m_positions[account];
  // A closed position is erased only after the listener has been told, so it still shows quantity
  // zero during positionChanged.
  if (auto it = book.find(code); it != book.end() && it->second.quantity == 0) book.erase(it);
}

bool TradingEngine::cancelOrder(const std::string& account, std::string_view orderId) {
  // At most 18 digits keeps the parsed id within int64; any other character is refused.
  if (orderId.empty() || orderId.size() > 18) return false;
  std::int64_t id = 0;
  for (char ch : orderId) {
    if (ch < '0' || ch > '9') return false;
    id = id * 10 + (ch - '0');
  }
  auto it = m_orders.find(id);
  if (it == m_orders.end() || it->second.account != account) return false;
  Order& order = it->second;
  if (isFinal(order.state)) {
    m_listener.orderChanged(order);
    return true;
  }
  order.state = OrderState::PendingCancel;
  m_listener.orderChanged(order);
  order.state = OrderState::Cancelled;
  dropWorking(order);
  m_listener.orderChanged(order);
  return true;
}

void TradingEngine::match(const std::string& code) {
  // Iterates over a copy because a full fill calls dropWorking, which erases from m_working during
  // the loop.
  std::vector<std::int64_t> ids(m_working.begin(), m_working.end());
  for (std::int64_t id : ids) {
    auto it = m_orders.find(id);
    if (it == m_orders.end() || it->second.code != code) continue;
    if (it->second.state == OrderState::Submitted || it->second.state == OrderState::PreSubmitted) {
      tryExecute(it->second);
    }
  }
}

const Order* TradingEngine::findOrder(std::int64_t id) const {
  auto it = m_orders.find(id);
  return it == m_orders.end() ? nullptr : &it->second;
}

std::vector<const Order*> TradingEngine::workingOrdersOf(const std::string& account) const {
  std::vector<const Order*> out;
  auto own = m_workingByAccount.find(account);
  if (own == m_workingByAccount.end()) return out;
  for (std::int64_t id : own->second) {
    auto it = m_orders.find(id);
    if (it != m_orders.end()) out.push_back(&it->second);
  }
  return out;
}

void TradingEngine::addWorking(const Order& order) {
  m_working.insert(order.id);
  m_workingByAccount[order.account].insert(order.id);
}

void TradingEngine::dropWorking(const Order& order) {
  m_working.erase(order.id);
  auto own = m_workingByAccount.find(order.account);
  if (own == m_workingByAccount.end()) return;
  own->second.erase(order.id);
  if (own->second.empty()) m_workingByAccount.erase(own);
}

const std::map<std::string, Position>& TradingEngine::positionsOf(const std::string& account) const {
  static const std::map<std::string, Position> kNone;
  auto it = m_positions.find(account);
  return it == m_positions.end() ? kNone : it->second;
}

double TradingEngine::cashOf(const std::string& account) const {
  auto it = m_cash.find(account);
  return it == m_cash.end() ? kStartingCash : it->second;
}

AccountSummary TradingEngine::summaryOf(const std::string& account) const {
  AccountSummary s;
  double unrealised = 0;
  // Example: long 2 at an average of 100, last 110, multiplier 10, margin rate 0.1 gives an
  // unrealised 200 and an initial margin of 220. Positions without a contract or quote add
  // nothing.
  for (const auto& [code, p] : positionsOf(account)) {
    const ContractSpec* c = findContract(code);
    const QuoteState* q = m_market.quote(code);
    if (c == nullptr || q == nullptr) continue;
    double last = ticksToPrice(*c, q->last);
    unrealised += (last - p.averageCost) * static_cast<double>(p.quantity) * c->multiplier;
    s.initialMargin += static_cast<double>(magnitude(p.quantity)) * last * c->multiplier * c->marginRate;
  }
  s.netLiquidation = cashOf(account) + unrealised;
  s.maintenanceMargin = s.initialMargin * 0.8;
  s.availableFunds = s.netLiquidation - s.initialMargin;
  s.excessLiquidity = s.netLiquidation - s.maintenanceMargin;
  return s;
}

bool TradingEngine::fundsCover(const Order& order, const std::string& account) const {
  const ContractSpec* c = findContract(order.code);
  const QuoteState* q = m_market.quote(order.code);
  if (c == nullptr || q == nullptr) return false;
  const auto& book = positionsOf(account);
  auto it = book.find(order.code);
  std::int64_t held = it == book.end() ? 0 : it->second.quantity;
  std::int64_t after = held + (order.side == 'B' ? order.quantity : -order.quantity);
  // Only added exposure needs margin: holding +3 and selling 5 leaves 2, so it passes, while
  // holding +3 and buying 2 checks margin on the extra 2.
  if (magnitude(after) <= magnitude(held)) return true;
  // Market orders are priced at the ask or bid, all others at their own price, which for a stop is
  // its trigger price.
  std::int64_t reference = order.type == 'M' ? (order.side == 'B' ? q->ask : q->bid) : order.priceTicks;
  double required = static_cast<double>(magnitude(after) - magnitude(held)) * ticksToPrice(*c, reference) *
                    c->multiplier * c->marginRate;
  return required <= summaryOf(account).availableFunds;
}

void TradingEngine::forgetOldOrders() {
  // Working orders are never forgotten: when they fill the map, walking it
  // again for every new order would cost the whole map each time, so the
  // next walk waits until a tenth more orders came.
  if (m_orders.size() <= std::max(kMaxKeptOrders, m_nextTrimAbove)) return;
  // Erases final orders from the lowest id upward until 18000 remain, skipping working ones. If
  // 19500 still remain, the next walk waits until the map exceeds 21500.
  for (auto it = m_orders.begin(); it != m_orders.end() && m_orders.size() > kMaxKeptOrders * 9 / 10;) {
    if (!isFinal(it->second.state)) {
      ++it;
      continue;
    }
    it = m_orders.erase(it);
    ++m_forgotten;
  }
  m_nextTrimAbove = m_orders.size() + kMaxKeptOrders / 10;
}

void TradingEngine::restorePosition(const std::string& account, const std::string& code, const Position& p) {
  if (p.quantity != 0 && findContract(code) != nullptr) m_positions[account][code] = p;
}

void TradingEngine::restoreOrder(const Order& order) {
  Order copy = order;
  // The two transient states are not carried across a restart: Received becomes Inactive and
  // PendingCancel becomes Cancelled.
  if (copy.state == OrderState::Received || copy.state == OrderState::PendingCancel) {
    copy.state = copy.state == OrderState::Received ? OrderState::Inactive : OrderState::Cancelled;
  }
  m_orders[copy.id] = copy;
  if (!isFinal(copy.state)) addWorking(copy);
  m_nextId = std::max(m_nextId, copy.id + 1);
}

}  // namespace velmora::sandbox
