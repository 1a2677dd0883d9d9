/*
 * Amends a working order by cancelling it, and once the server confirms the cancel, placing a
 * replacement. amend checks the trade connection, that no amend is pending, and that the row is
 * still submitted. It builds a ticket checked like panel input, takes the Cancel busy state,
 * stores the replacement in m_pending and sends the cancel. onReport calls finish when the pending
 * order reaches a final state, and links an old row to its replacement once that replacement has
 * an order id.
 */
#include "client/desk/order_amend.h"

#include <algorithm>

#include "client/desk/order_entry.h"
#include "client/desk/order_tables.h"
#include "client/records/order_states.h"
#include "client/records/text_ops.h"

namespace velmora::desk {

namespace {

namespace wire = gateway::wire;
using platform::Msg;

constexpr const char* kTradeServerDown = "交易服务器已断开！不能进行改单操作！";

// The server's last word on an order; "PendingCancel" (shown as cancelled) is not one.
bool isFinalServerState(std::string_view st) {
  return st == "Cancelled" || st == "Filled" || st == "Inactive";
}

}  // namespace

void OrderAmend::refuse(const std::string& text) {
  m_c.box.showMessage(text);
}

// Returns 0 once the cancel is sent, and -1 with a message for any refusal.
int OrderAmend::amend(const std::string& orderId, const std::string& price, const std::string& quantity) {
  if (m_c.states.trade != gateway::kLoggedIn) {
    refuse(kTradeServerDown);
    return -1;
  }
  if (m_pending) {
    refuse("正在改单（委托 " + m_pending->orderId + "），请等它完成！");
    return -1;
  }
  const auto& orders = m_tables.orders();
  auto row = std::find_if(orders.begin(), orders.end(),
                          [&](const OrderRow& r) { return !orderId.empty() && r[OrderRow::kOrderId] == orderId; });
  if (row == orders.end() || (*row)[OrderRow::kStatus] != gateway::kStateSubmittedLabel) {
    refuse("只能改单尚未成交的委托！");
    return -1;
  }
  const std::string code = (*row)[OrderRow::kCode];
  const long long ordered = wire::readInteger((*row)[OrderRow::kQuantity]);
  const long long filled = wire::readInteger((*row)[OrderRow::kFilled]);

  // The new order passes the checks of a ticket typed in the panel.
  auto rules = m_c.store.marketRulesForCode(code);
  OrderTicket ticket;
  // Side "1" becomes a sell and anything else a buy. Type "2" becomes a stop ticket and anything
  // else a limit ticket.
  ticket.texts[0] = (*row)[OrderRow::kSide] == "1" ? "卖出" : "买入";
  ticket.texts[1] = (*row)[OrderRow::kType] == "2" ? "条件止损价" : "限价";
  // An empty quantity means what is still open. For example, 10 ordered with 3 filled gives 7.
  ticket.texts[2] = quantity.empty() ? std::to_string(ordered - filled) : quantity;
  ticket.texts[3] = m_c.store.nameForCode(code).value_or("");
  ticket.lot = rules.lot;
  ticket.texts[7] = price;
  ticket.texts[12] = std::string(rules.tick);
  TicketCheck check = m_entry.checkTicket(ticket);
  if (!check.request) {
    refuse(check.refusal.empty() ? "改单的价格或数量无效！" : check.refusal);
    return -1;
  }
  if (!m_c.busy.take(DeskState::Cancel, true)) return -1;
  m_c.replySlots.orderReplyMessage = platform::toInt(Msg::CancelOrderReply);
  // The fill count at this moment is kept, so finish can tell which fills came while the cancel
  // was in flight.
  m_pending = Pending{orderId, *check.request, filled, wire::readInteger(check.request->quantity)};
  // If the cancel cannot be sent, the pending amend and the busy state are both undone before
  // refusing.
  if (gateway::sendCancelOrder(m_c.lookup, orderId) != gateway::kRequestSent) {
    m_pending.reset();
    m_c.busy.take(DeskState::Idle, false);
    refuse(kTradeServerDown);
    return -1;
  }
  m_tables.setOrderNote(orderId, OrderNote{{}, "改单中"});
  m_tables.showSelectedOrders(1);
  return 0;
}

void OrderAmend::onReport(const gateway::OrderInfo& info) {
  // The replacement got its order id: the replaced row names it.
  if (auto link = m_replacedBy.find(info.cid); link != m_replacedBy.end() && !info.oid.empty()) {
    // The note goes on the old row and names the new order id. The link is then dropped, since it
    // is needed only once.
    m_tables.setOrderNote(link->second, OrderNote{{}, "已改为 " + info.oid});
    m_replacedBy.erase(link);
    m_tables.showSelectedOrders(1);
  }
  // Reports for other orders, or non-final states of the pending one, leave the amend waiting.
  if (m_pending && info.oid == m_pending->orderId && isFinalServerState(info.st)) finish(info);
}

void OrderAmend::finish(const gateway::OrderInfo& info) {
  // The pending amend is cleared before anything else, so every path through finish leaves room
  // for a new amend.
  Pending amend = std::move(*m_pending);
  m_pending.reset();
  if (info.st != "Cancelled") {
    // Filled (or refused) instead of cancelled: nothing may be sent.
    m_tables.setOrderNote(amend.orderId, OrderNote{{}, "改单未执行"});
    m_tables.showSelectedOrders(1);
    refuse("委托 " + amend.orderId + " 撤单前已" + (info.st == "Filled" ? "成交" : "作废") +
           "，改单未执行，没有发出新委托！");
    return;
  }
  // What filled while the cancel was on its way counts against the new order.
  const long long lateFills = std::max(0LL, wire::readInteger(info.fnum) - amend.filledBefore);
  const long long quantity = amend.quantity - lateFills;
  if (quantity < 1) {
    m_tables.setOrderNote(amend.orderId, OrderNote{{}, "改单未执行"});
    m_tables.showSelectedOrders(1);
    refuse("委托 " + amend.orderId + " 撤单前已成交 " + std::to_string(lateFills) + "，改单未执行！");
    return;
  }
  amend.next.quantity = std::to_string(quantity);
  m_tables.setOrderNote(amend.orderId, OrderNote{{}, "已改单"});
  m_tables.setOrderNote(amend.next.clientReference, OrderNote{{}, "改自 " + amend.orderId});
  // The link is kept until the replacement's report brings its order id.
  m_replacedBy[amend.next.clientReference] = amend.orderId;
  if (m_c.hub.send(Msg::PlaceOrder, amend.next) != gateway::kRequestSent) {
    // A failed send removes the link, so no later report can mark the old row as replaced.
    m_replacedBy.erase(amend.next.clientReference);
    m_tables.setOrderNote(amend.orderId, OrderNote{{}, "改单未执行"});
    m_tables.showSelectedOrders(1);
    refuse("委托 " + amend.orderId + " 已撤销，但新委托未能发出！");
  }
}

}  // namespace velmora::desk
