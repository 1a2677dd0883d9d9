/*
 * Turns desk actions into gateway requests: the selected contract's parameters for the panel,
 * order tickets, closing one or all positions, and cancelling the selected or all working orders.
 * checkTicket resolves the contract and market rules from the store and stops at the first failing
 * check. onTicket adds the account, connection and busy steps before the send. A close marks its
 * position closing with the order's client reference, so that a refused send can find the position
 * again and clear the mark. Cancels go out one at a time from m_cancelQueue: cancel-all sends the
 * first, and each reply sends the next until the queue is empty and the desk returns to Idle.
 */
#include "client/desk/order_entry.h"

#include <algorithm>

#include "client/desk/decimal_text.h"
#include "client/desk/trade_panel_host.h"
#include "client/records/order_states.h"
#include "client/records/text_ops.h"

namespace velmora::desk {

namespace {

namespace wire = gateway::wire;
using platform::Msg;

// Letters, a second point or a price longer than any market quotes.
bool isPlainPrice(const std::string& text, bool market) {
  // A market ticket may carry no price at all; any other price must be decimal text of at most 20
  // characters.
  if (market && text.empty()) return true;
  return text.size() <= 20 && isDecimalText(text);
}

// Digits only, one to nine of them, so an accepted quantity is at most 999999999; signs, points
// and blanks fail.
bool isPlainQuantity(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Pads the fraction to `precision` digits, then drops the point: "1.5" at precision 2 becomes
// "1.50", read as 150; "12" becomes "12.00", read as 1200. A longer fraction is kept as it is, so
// "1.005" reads as 1005.
long long scaledPrice(const std::string& price, int precision) {
  std::string scaled = price;
  std::size_t dot = scaled.find('.');
  std::size_t fraction = dot == std::string::npos ? 0 : scaled.size() - dot - 1;
  if (precision > 0 && fraction < static_cast<std::size_t>(precision)) {
    if (dot == std::string::npos) scaled += ".";
    scaled.append(static_cast<std::size_t>(precision) - fraction, '0');
  }
  return wire::readInteger(wire::removeChar(scaled, '.'));
}

// Counts the fraction digits beyond the precision, treating a negative precision as 0: "1.005" at
// precision 2 gives 10, and "1.5" gives 1. Growth stops once the scale reaches 10^12.
long long extraScale(const std::string& price, int precision) {
  std::size_t dot = price.find('.');
  std::size_t fraction = dot == std::string::npos ? 0 : price.size() - dot - 1;
  long long scale = 1;
  for (std::size_t i = static_cast<std::size_t>(std::max(precision, 0)); i < fraction && scale < 1000000000000LL; ++i) {
    scale *= 10;
  }
  return scale;
}

// Removes the point from the tick text and reads the rest as an integer; checkTicket and
// closeRefusal multiply it by extraScale so that it is on the same scale as scaledPrice.
long long scaledTick(const std::string& tick) {
  return wire::readInteger(wire::removeChar(tick, '.'));
}

// boardChanged is 0 only when a contract was already selected and both the previous and the new
// code have market info with the same board name. The first selection, a missing market or another
// board gives 1.
PanelContractInfo OrderEntry::contractInfoFor(const std::string& code) {
  PanelContractInfo info;
  auto contract = code.empty() ? std::nullopt : m_c.store.findContract(code);
  if (!contract) {
    // Nothing selected (or a code the store does not hold): the empty form.
    info.boardChanged = 1;
    info.bid = "---";
    info.ask = "---";
    return info;
  }
  auto rules = m_c.store.marketRulesForCode(code);
  auto market = m_c.store.findMarketInfo(code);
  // m_selectedCode still holds the previous selection here; onBoardSelection updates it only after
  // this call.
  auto previous = m_selectedCode.empty() ? std::nullopt : m_c.store.findMarketInfo(m_selectedCode);
  bool sameBoard = m_selectedOnce && previous && market && previous->boardName == market->boardName;
  info.name = m_c.store.nameForCode(code).value_or(contract->name);
  info.lotText = std::string(rules.lotText);
  info.boardChanged = sameBoard ? 0 : 1;
  info.lot = rules.lot;
  info.last = contract->quote.last;
  info.bid = contract->quote.bidPrice;
  info.ask = contract->quote.askPrice;
  info.precision = rules.precision;
  info.tickText = std::string(rules.tick);
  return info;
}

void OrderEntry::onBoardSelection(const std::string& code) {
  PanelContractInfo info = contractInfoFor(code);
  // Updated only after contractInfoFor, which compares the new code against the previous one.
  m_selectedCode = code;
  m_selectedOnce = true;
  m_c.host.showContractInfo(info);
}

// True only while the trade state is logged in; otherwise it shows the refusal text it was given
// and returns false.
bool OrderEntry::tradeConnectionUp(const char* refusal) {
  if (m_c.states.trade == gateway::kLoggedIn) return true;
  m_c.box.showMessage(refusal);
  return false;
}

std::optional<std::string> OrderEntry::limitRefusal(const std::string& marketCode, const std::string& price,
                                                    const std::string& quantity, const std::string& last) {
  return m_c.settings.limitRefusal(marketCode, price, quantity, last);
}

TicketCheck OrderEntry::checkTicket(const OrderTicket& ticket) {
  TicketCheck result;
  // Each check returns through this lambda, which sets the refusal text and returns the result
  // with no request in it.
  auto refuse = [&](std::string text) {
    result.refusal = std::move(text);
    return result;
  };
  // 5-6.
  auto code = m_c.store.codeForName(ticket.contractName());
  // An empty name and a name the store cannot map to a code are both refused.
  if (ticket.contractName().empty() || !code) return refuse("请先选中合约！");
  auto contract = m_c.store.findContract(*code);
  std::string last = contract ? contract->quote.last : std::string();
  auto market = m_c.store.findMarketInfo(*code);
  std::string category = market ? market->marketCode : std::string();
  auto rules = m_c.store.marketRulesForCode(*code);
  // 7.
  std::string side = ticket.side() == "买入" ? "B" : ticket.side() == "卖出" ? "S" : "";
  // 8.
  std::string type;
  // The type letters are M for market, L for limit and S for a stop.
  if (ticket.priceType() == "市价") {
    type = "M";
  } else if (ticket.priceType() == "限价") {
    type = "L";
  } else if (ticket.priceType() == "条件止损价") {
    type = "S";
    // A stop buy needs a price above the last price and a stop sell a price below it; an equal
    // price is refused. With no recognised side, neither check runs.
    double l = wire::readNumber(last);
    double p = wire::readNumber(ticket.price());
    if (side == "B" && !(p > l)) return refuse("买入价 必须大于当前合约的最新价！");
    if (side == "S" && !(p < l)) return refuse(" 卖出价 必须小于当前合约的最新价！");
  }
  // A market ticket with no price passes, but a price given on a market ticket must still be
  // plain.
  if (!isPlainPrice(ticket.price(), type == "M")) return refuse("价格格式错误！");
  // 9-10. A price with more fraction digits than the precision is compared
  // with the tick at its own scale, so that 1.005 is off a 0.01 grid.
  long long p = scaledPrice(ticket.price(), rules.precision);
  long long t = scaledTick(ticket.tickText()) * extraScale(ticket.price(), rules.precision);
  // A tick that reads as zero skips the grid check, which also keeps % from dividing by zero.
  if (t != 0 && p % t != 0) {
    return refuse("您输入的价格不是最小变动价格的整数倍，最小变动价格为: " + ticket.tickText() + " ！");
  }
  // 11.
  if (type != "M" && p <= 0) return refuse("价格要大于0！");
  // 12, and a quantity that is not a plain integer.
  long long quantity = wire::readInteger(ticket.quantity());
  // The value is checked before the format, so a quantity whose value is below one is refused with
  // the "must be greater than 0" text rather than the format text.
  if (quantity < 1) return refuse("数量要大于0！");
  if (!isPlainQuantity(ticket.quantity())) return refuse("数量格式错误！");
  // 13.
  if (category.starts_with("CSM") && ticket.lot > 0 && quantity % ticket.lot != 0) {
    // Lot multiples are enforced only for market codes starting with "CSM", and only for a
    // positive lot: with lot 100, a quantity of 150 is refused.
    return refuse("您输入的数量不是最小变动数量的整数倍，最小变动数量为: " + std::to_string(ticket.lot) + " ！");
  }
  // The settings' limits get an empty price for a market order and the ticket's price text
  // otherwise.
  if (auto limit = limitRefusal(category, type == "M" ? std::string() : ticket.price(), ticket.quantity(), last)) {
    return refuse(*limit);
  }
  // 14.
  result.request =
      gateway::NewOrderRequest{*code, ticket.price(), ticket.quantity(), side, type, gateway::makeClientReference(), 0};
  // A fresh client reference is made for each request that passes.
  return result;
}

// The account, connection and idle checks come first, in that order. The order filter is reset to
// 0 even when the ticket is then refused. A refusal with empty text is dropped without a box.
void OrderEntry::onTicket(const OrderTicket& ticket) {
  if (m_c.states.trade == gateway::kNoAccount) {
    m_c.box.showMessage("未开户，无法进行交易，请开户后操作！");
    return;
  }
  if (!tradeConnectionUp("交易服务器已断开！不能进行下单操作！")) return;
  if (!m_c.busy.isIdle(true)) return;
  m_tables.setOrderFilter(0);
  TicketCheck check = checkTicket(ticket);
  if (!check.request) {
    if (!check.refusal.empty()) m_c.box.showMessage(check.refusal);
    return;
  }
  // This is set before the send, so the slot already names the new-order reply when the reply
  // arrives.
  m_c.replySlots.orderReplyMessage = platform::toInt(Msg::NewOrderReply);
  // The connection may have gone down since the check above: a refused send
  // is said, never shown as sent.
  if (m_c.hub.send(Msg::PlaceOrder, *check.request) == gateway::kRequestNoConnection) {
    m_c.box.showMessage("交易服务器已断开！不能进行下单操作！");
  }
}

// Buying takes the ask and selling takes the bid. The ticket goes through onTicket, so a quick
// order meets the same connection, busy and ticket checks.
void OrderEntry::onQuickOrder(const std::string& side, const std::string& quantity) {
  auto contract = m_selectedCode.empty() ? std::nullopt : m_c.store.findContract(m_selectedCode);
  if (!contract) {
    m_c.box.showMessage("请先选中合约！");
    return;
  }
  const std::string& price = side == "B" ? contract->quote.askPrice : contract->quote.bidPrice;
  // A price that reads as zero or less means the opposite side has no quote.
  if (wire::readNumber(price) <= 0) {
    m_c.box.showMessage(side == "B" ? "没有卖价，无法以对手价买入！" : "没有买价，无法以对手价卖出！");
    return;
  }
  auto rules = m_c.store.marketRulesForCode(m_selectedCode);
  OrderTicket ticket;
  ticket.texts[0] = side == "B" ? "买入" : "卖出";
  ticket.texts[1] = "限价";
  // With no quantity given, one lot is used, and at least 1: a lot of 0 gives "1".
  ticket.texts[2] = quantity.empty() ? std::to_string(std::max(rules.lot, 1)) : quantity;
  ticket.texts[3] = m_c.store.nameForCode(m_selectedCode).value_or(contract->name);
  ticket.lot = rules.lot;
  ticket.texts[7] = price;
  ticket.texts[12] = std::string(rules.tick);
  onTicket(ticket);
}

// The tables get the picked code even when it is empty. The chart is asked to show the code only
// when the callback is set and the store knows the code's market.
void OrderEntry::onContractPick(const std::string& pickText) {
  std::string code = pickedCode(pickText);
  m_tables.setPickedCode(code);
  if (!code.empty() && m_c.showChartContract && m_c.store.findMarketInfo(code)) m_c.showChartContract(code);
}

// The close goes the opposite way to the holding: direction 0 closes with S and anything else with
// B. An empty price means a market order, and an empty quantity means the whole position.
int OrderEntry::closePosition(PositionRow& position, const CloseChoice& choice) {
  gateway::NewOrderRequest order{position.code,
                                 choice.price,
                                 choice.quantity.empty() ? position.quantity : choice.quantity,
                                 wire::readInteger(position.direction) == 0 ? "S" : "B",
                                 choice.price.empty() ? "M" : "L",
                                 gateway::makeClientReference(),
                                 0};
  // Validated before the mark is set, so an invalid order leaves the position untouched.
  if (order.code.empty() || wire::readInteger(order.quantity) < 1) return gateway::kRequestInvalid;
  // Marked and shown before the send, so that the reference needed to undo the mark is already
  // stored.
  position.closing = true;
  position.closeReference = order.clientReference;
  m_tables.showAllPositions();
  int sent = m_c.hub.send(Msg::PlaceOrder, order);
  // Any result other than a refused connection keeps the mark.
  if (sent != gateway::kRequestNoConnection) return sent;
  // Refused (the connection went down): the position is not closing.
  // Looked up again, since the handler may have changed the list.
  for (auto& p : m_tables.positions()) {
    if (p.closeReference != order.clientReference) continue;
    p.closing = false;
    p.closeReference.clear();
  }
  m_tables.showAllPositions();
  m_c.box.showMessage("交易服务器已断开！不能进行平仓操作！");
  return gateway::kRequestNoConnection;
}

// The quantity must be plain digits between 1 and the held amount: holding 5, both "0" and "6" are
// refused. An empty price means market and skips the price checks. Otherwise the price faces the
// same tick grid and positive checks as a ticket, using the store's tick for the position's code.
std::optional<std::string> OrderEntry::closeRefusal(const PositionRow& position, const CloseChoice& choice) const {
  const long long held = wire::readInteger(position.quantity);
  if (!isPlainQuantity(choice.quantity) || wire::readInteger(choice.quantity) < 1 ||
      wire::readInteger(choice.quantity) > held) {
    return "平仓数量必须在 1 到 " + std::to_string(held) + " 之间！";
  }
  if (choice.price.empty()) return std::nullopt;
  if (!isPlainPrice(choice.price, false)) return "价格格式错误！";
  auto rules = m_c.store.marketRulesForCode(position.code);
  long long p = scaledPrice(choice.price, rules.precision);
  long long t = scaledTick(std::string(rules.tick)) * extraScale(choice.price, rules.precision);
  if (t != 0 && p % t != 0) {
    return "您输入的价格不是最小变动价格的整数倍，最小变动价格为: " + std::string(rules.tick) + " ！";
  }
  if (p <= 0) return "价格要大于0！";
  return std::nullopt;
}

// Acts on the first position with this code. A missing position or one already closing returns -1
// without a box. Returns 0 only when closePosition reports kRequestSent.
int OrderEntry::closePositionWith(const std::string& code, const CloseChoice& choice) {
  if (!tradeConnectionUp("交易服务器已断开！不能进行平仓操作！")) return -1;
  auto& positions = m_tables.positions();
  auto it = std::find_if(positions.begin(), positions.end(), [&](const PositionRow& p) { return p.code == code; });
  if (it == positions.end() || it->closing) return -1;
  if (auto refusal = closeRefusal(*it, choice)) {
    m_c.box.showMessage(*refusal);
    return -1;
  }
  return closePosition(*it, choice) == gateway::kRequestSent ? 0 : -1;
}

void OrderEntry::onClosePosition() {
  if (!tradeConnectionUp("交易服务器已断开！不能进行平仓操作！")) return;
  const std::string& picked = m_tables.pickedCode();
  if (picked.empty()) return;
  auto& positions = m_tables.positions();
  auto it = std::find_if(positions.begin(), positions.end(), [&](const PositionRow& p) { return p.code == picked; });
  if (it == positions.end() || it->closing) return;
  // Without an askClose callback, the whole position is closed at market at once.
  if (!m_c.askClose) {
    closePosition(*it);
    return;
  }
  // The window asks first: how many (all by default), at market or at a price.
  auto contract = m_c.store.findContract(picked);
  auto rules = m_c.store.marketRulesForCode(picked);
  ClosePrompt prompt{it->code,
                     it->name,
                     sideName(it->direction),
                     it->quantity,
                     contract ? contract->quote.last : std::string(),
                     rules.precision,
                     std::string(rules.tick)};
  // Copied before the dialog, since `it` may not point at this position once the dialog returns.
  std::string code = it->code;
  auto choice = m_c.askClose(prompt);
  if (!choice) return;
  // The dialog ran an event loop: the list may have changed meanwhile.
  closePositionWith(code, *choice);
}

// Confirmation is asked only when a position is open, the setting is on and a confirm callback is
// set. Positions already closing are neither counted nor closed again.
void OrderEntry::onCloseAllPositions() {
  if (!tradeConnectionUp("交易服务器已断开！不能进行全部平仓操作！")) return;
  auto& positions = m_tables.positions();
  auto open = std::count_if(positions.begin(), positions.end(), [](const PositionRow& p) { return !p.closing; });
  if (open > 0 && m_c.settings.confirmCloseAll && m_c.confirm &&
      !m_c.confirm("确定要全部平仓吗？共 " + std::to_string(open) + " 个持仓。")) {
    return;
  }
  // Each close order may change the list through its handler: walk by code.
  std::vector<std::string> codes;
  for (const auto& p : positions) {
    if (!p.closing) codes.push_back(p.code);
  }
  for (const auto& code : codes) {
    auto it = std::find_if(positions.begin(), positions.end(), [&](const PositionRow& p) { return p.code == code; });
    if (it == positions.end() || it->closing) continue;
    // A refused close says so once; the rest would be refused the same way.
    if (closePosition(*it) == gateway::kRequestNoConnection) break;
  }
  // Shown again at the end, also after an early stop.
  m_tables.showAllPositions();
}

// The queue holds the selected order only when its status is the submitted label; selecting any
// other order empties it, so a later cancel sends nothing.
void OrderEntry::onSelectOrder(const OrderRow& row) {
  m_cancelQueue.clear();
  if (row[OrderRow::kStatus] == gateway::kStateSubmittedLabel) m_cancelQueue.push_back(row[OrderRow::kOrderId]);
}

// The Cancel busy state is taken before anything else, and an empty queue gives it back to Idle at
// once. The front entry is sent but stays queued until onCancelReply clears the queue and frees
// the desk.
void OrderEntry::onCancelSelected() {
  if (!tradeConnectionUp("交易服务器已断开！不能进行撤单操作！")) return;
  if (!m_c.busy.take(DeskState::Cancel, true)) return;
  m_c.replySlots.orderReplyMessage = platform::toInt(Msg::CancelOrderReply);
  if (m_cancelQueue.empty()) {
    m_c.busy.take(DeskState::Idle, false);
    return;
  }
  gateway::sendCancelOrder(m_c.lookup, m_cancelQueue.front());
}

// The reply is applied to the tables before the desk is freed.
void OrderEntry::onCancelReply(const gateway::OrderInfo& info) {
  m_tables.applyOrderInfo(info);
  m_cancelQueue.clear();
  m_c.busy.take(DeskState::Idle, false);
}

void OrderEntry::onCancelAll(const std::vector<OrderRow>& rows) {
  if (!tradeConnectionUp("交易服务器已断开！不能进行全部撤单操作！")) return;
  auto working = std::count_if(rows.begin(), rows.end(),
                               [](const OrderRow& r) { return r[OrderRow::kStatus] == gateway::kStateSubmittedLabel; });
  // When a confirmation is to be asked, the desk must be idle first, so no dialog opens over a
  // running action. The busy state is taken only after the answer.
  if (working > 0 && m_c.settings.confirmCancelAll && m_c.confirm) {
    if (!m_c.busy.isIdle(true)) return;
    if (!m_c.confirm("确定要撤销全部委托吗？共 " + std::to_string(working) + " 笔委托。")) return;
  }
  if (!m_c.busy.take(DeskState::CancelAll, true)) return;
  m_cancelQueue.clear();
  for (const auto& r : rows) {
    if (r[OrderRow::kStatus] == gateway::kStateSubmittedLabel) m_cancelQueue.push_back(r[OrderRow::kOrderId]);
  }
  // With no working orders, the desk goes back to Idle without sending anything.
  if (m_cancelQueue.empty()) {
    m_c.busy.take(DeskState::Idle, false);
    return;
  }
  // Only the first cancel goes now; each reply in onCancelAllReply pops and sends the next.
  m_c.replySlots.orderReplyMessage = platform::toInt(Msg::CancelAllReply);
  std::string first = m_cancelQueue.front();
  m_cancelQueue.pop_front();
  gateway::sendCancelOrder(m_c.lookup, first);
}

// Applies this reply, then either frees the desk because the queue is empty or sends the next
// queued cancel.
void OrderEntry::onCancelAllReply(const gateway::OrderInfo& info) {
  m_tables.applyOrderInfo(info);
  if (m_cancelQueue.empty()) {
    m_c.busy.take(DeskState::Idle, false);
    return;
  }
  m_c.replySlots.orderReplyMessage = platform::toInt(Msg::CancelAllReply);
  std::string next = m_cancelQueue.front();
  m_cancelQueue.pop_front();
  gateway::sendCancelOrder(m_c.lookup, next);
  m_c.busy.resetTicks();
}

}  // namespace velmora::desk
