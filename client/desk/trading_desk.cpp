/*
 * Registers one hub handler per message id in kHandled that forwards the message to the entry,
 * amend, tables, password or history part, and removes those handlers again on destruction. Call
 * registerHandlers once after construction; the destructor removes handlers only if it ran. All
 * five parts share the one DeskContext, and the tables hand each order report to the amend part.
 * Besides the handlers, the desk drives the busy-state time-out, turns connection notices into
 * panel updates, and runs the order-table emptying on the GUI thread from another thread with a
 * bounded wait.
 */
#include "client/desk/trading_desk.h"

#include <future>

#include "client/desk/place_order_handler.h"
#include "client/desk/trade_panel_host.h"

namespace velmora::desk {

namespace {

using platform::Message;
using platform::Msg;

// The ids the destructor removes from the hub; each handler captures this, so an id registered
// below must also appear here or its handler would outlive the desk.
constexpr Msg kHandled[] = {
    Msg::PositionReply,        Msg::SummaryReply,           Msg::PositionQuery,        Msg::OrderTicket,
    Msg::AllOrdersQuery,       Msg::CancellableOrdersQuery, Msg::SelectOrderForCancel, Msg::CancelSelectedOrder,
    Msg::CancelAllOrders,      Msg::NewOrderReply,          Msg::CancelOrderReply,     Msg::CancelAllReply,
    Msg::AllOrdersReply,       Msg::CancellableOrdersReply, Msg::FundsOrHistoryView,   Msg::FundsOrHistoryQuery,
    Msg::FundsReply,           Msg::HistoryReply,           Msg::TradePosition,        Msg::TradeSummary,
    Msg::PasswordChangeResult, Msg::PasswordChangeRequest,  Msg::ExecutionQuery,       Msg::ExecutionsReply,
    Msg::ClosePosition,        Msg::CloseAllPositions,      Msg::ContractPick,         Msg::PlaceOrder,
    Msg::AmendOrder,           Msg::ExecutionsShown,
};

// The longest a non-GUI caller of prepareOrderTablesFromAnyThread waits for the posted task.
constexpr auto kPrepareWait = std::chrono::milliseconds(3000);

}  // namespace

// Members initialise in declaration order (tables, entry, amend, password, history), so m_tables
// exists before m_entry and m_amend receive references to it, and m_entry exists before m_amend.
TradingDesk::TradingDesk(DeskContext context)
    : m_c(std::move(context)),
      m_tables(m_c),
      m_entry(m_c, m_tables),
      m_amend(m_c, m_tables, m_entry),
      m_password(m_c),
      m_history(m_c) {
  // Each order report the tables receive is passed on to the amend part, which needs it to follow
  // the order it is amending.
  m_tables.setReportWatcher([this](const gateway::OrderInfo& info) { m_amend.onReport(info); });
}

TradingDesk::~TradingDesk() {
  // Without registerHandlers nothing was added, so nothing is removed.
  if (!m_registered) return;
  for (Msg id : kHandled) m_c.hub.off(id);
}

void TradingDesk::registerHandlers() {
  auto& hub = m_c.hub;
  // Hub handlers return an int; this adapter lets a void handler be registered and always returns
  // 0.
  auto on = [&hub](Msg id, std::function<void(const Message&)> handler) {
    hub.on(id, [handler = std::move(handler)](const Message& m) {
      handler(m);
      return 0;
    });
  };
  // The handler runs only when the message carries a payload of type T; any other message is
  // dropped silently. T cannot be deduced from the lambda arguments, so each call names it
  // explicitly with operator()<T>.
  auto withPayload = [&on]<class T>(Msg id, std::function<void(const T&)> handler) {
    on(id, [handler = std::move(handler)](const Message& m) {
      if (const T* p = m.payload<T>()) handler(*p);
    });
  };
  using gateway::OrderInfo;
  using gateway::PositionResult;
  using gateway::SubmittedOrdersPage;
  using gateway::SummaryResult;

  // Order entry.
  withPayload.operator()<OrderTicket>(Msg::OrderTicket, [this](const OrderTicket& t) { m_entry.onTicket(t); });
  // For each new order request it handles, the place-order handler also records a local row in the
  // tables through this callback.
  registerPlaceOrderHandler(hub, m_c.lookup, m_c.replySlots,
                            [this](const gateway::NewOrderRequest& r) { m_tables.recordLocalRow(r); });
  on(Msg::ClosePosition, [this](const Message&) { m_entry.onClosePosition(); });
  on(Msg::CloseAllPositions, [this](const Message&) { m_entry.onCloseAllPositions(); });
  withPayload.operator()<OrderRow>(Msg::SelectOrderForCancel, [this](const OrderRow& r) { m_entry.onSelectOrder(r); });
  on(Msg::CancelSelectedOrder, [this](const Message&) { m_entry.onCancelSelected(); });
  withPayload.operator()<std::vector<OrderRow>>(
      Msg::CancelAllOrders, [this](const std::vector<OrderRow>& rows) { m_entry.onCancelAll(rows); });
  // The reply is logged first, then applied to the tables.
  withPayload.operator()<OrderInfo>(Msg::NewOrderReply, [this](const OrderInfo& i) {
    logOrderReply(i);
    m_tables.applyOrderInfo(i);
  });
  withPayload.operator()<OrderInfo>(Msg::CancelOrderReply, [this](const OrderInfo& i) { m_entry.onCancelReply(i); });
  withPayload.operator()<OrderInfo>(Msg::CancelAllReply, [this](const OrderInfo& i) { m_entry.onCancelAllReply(i); });
  withPayload.operator()<PanelCommandRecord>(
      Msg::ContractPick, [this](const PanelCommandRecord& r) { m_entry.onContractPick(r.slot(0)); });
  // Registered directly rather than through on(), because the hub gets the amend's own result; it
  // gets -1 when the message carries no command record.
  hub.on(Msg::AmendOrder, [this](const Message& m) {
    const auto* r = m.payload<PanelCommandRecord>();
    return r ? m_amend.amend(r->slot(0), r->slot(1), r->slot(2)) : -1;
  });

  // Tables.
  on(Msg::AllOrdersQuery, [this](const Message&) { m_tables.onAllOrdersQuery(); });
  on(Msg::CancellableOrdersQuery, [this](const Message&) { m_tables.onCancellableQuery(); });
  // Unlike the withPayload handlers, these reply handlers are also called when the payload is
  // absent, and receive the pointer as it is.
  on(Msg::AllOrdersReply, [this](const Message& m) { m_tables.onAllOrdersPage(m.payload<SubmittedOrdersPage>()); });
  on(Msg::CancellableOrdersReply,
     [this](const Message& m) { m_tables.onCancellablePage(m.payload<SubmittedOrdersPage>()); });
  on(Msg::PositionQuery, [this](const Message&) { m_tables.onPositionQuery(); });
  on(Msg::PositionReply, [this](const Message& m) { m_tables.onPositionRow(m.payload<PositionResult>()); });
  withPayload.operator()<PositionResult>(Msg::TradePosition,
                                         [this](const PositionResult& r) { m_tables.onPositionPush(r); });
  withPayload.operator()<SummaryResult>(Msg::FundsReply, [this](const SummaryResult& r) { m_tables.onFundsReply(r); });
  withPayload.operator()<SummaryResult>(Msg::SummaryReply,
                                        [this](const SummaryResult& r) { m_tables.onSummaryReply(r); });
  withPayload.operator()<SummaryResult>(Msg::TradeSummary,
                                        [this](const SummaryResult& r) { m_tables.onSummaryPush(r); });
  // wparam holds the selected view index; index 0, the funds view, also triggers its own update
  // when shown.
  on(Msg::FundsOrHistoryView, [this](const Message& m) {
    m_tables.setSelectedView(static_cast<int>(m.wparam()));
    if (m.wparam() == 0) m_tables.onFundsShown();
  });
  on(Msg::ExecutionsShown, [this](const Message&) { m_tables.onExecutionsShown(); });
  // The query depends on the view last selected: 0 queries funds, 3 queries history with slots 2
  // and 3 of the record (empty when there is none), and any other view does nothing.
  on(Msg::FundsOrHistoryQuery, [this](const Message& m) {
    if (m_tables.selectedView() == 0) {
      m_tables.onFundsQuery();
    } else if (m_tables.selectedView() == 3) {
      const auto* r = m.payload<PanelCommandRecord>();
      m_history.onQuery(r ? r->slot(2) : std::string(), r ? r->slot(3) : std::string());
    }
  });
  on(Msg::HistoryReply, [this](const Message& m) { m_history.onPage(m.payload<SubmittedOrdersPage>()); });
  on(Msg::ExecutionQuery, [this](const Message&) { m_tables.onExecutionQuery(); });
  on(Msg::ExecutionsReply, [this](const Message& m) { m_tables.onExecutionsPage(m.payload<SubmittedOrdersPage>()); });

  // Password form.
  withPayload.operator()<PanelCommandRecord>(Msg::PasswordChangeRequest, [this](const PanelCommandRecord& r) {
    m_password.onRequest(r.slot(0), r.slot(1), r.slot(2));
  });
  withPayload.operator()<gateway::PasswordChangeReply>(
      Msg::PasswordChangeResult, [this](const gateway::PasswordChangeReply& r) { m_password.onVerdict(r.result); });
  // Set only after every handler is on the hub.
  m_registered = true;
}

void TradingDesk::onTimeoutTick() {
  // While a time-out box is open the timer counts nothing: no second
  // time-out piles up behind it.
  if (m_timeoutShowing) return;
  // countTick gives the busy state whose time ran out on this tick, or nothing.
  auto expired = m_c.busy.countTick();
  if (!expired) return;
  m_timeoutShowing = true;
  // A history query that times out also sends flag 1 to the panel's history view.
  if (*expired == DeskState::QueryHistory) m_c.host.historyView(1, {});
  auto text = timeoutText(*expired);
  if (!text.empty()) m_c.box.showMessage(std::string(text));
  // Clearing m_timeoutShowing only after returning to Idle keeps the expired state from being
  // counted again while the box is open.
  m_c.busy.take(DeskState::Idle, false);
  m_timeoutShowing = false;
}

// Account figures are sent by whichever of the trade and query connections logs in second, when
// the other is already logged in. Losing the trade connection marks orders sent without a report;
// losing the query connection empties the lists.
void TradingDesk::onConnectionNotice(int role, int state, bool versionNoticeShown) {
  auto& host = m_c.host;
  if (role == gateway::kRoleTrade) {
    switch (state) {
      case gateway::kLoggedIn:
        if (m_c.states.query == gateway::kLoggedIn) {
          m_tables.sendAccountFigures();
        } else {
          host.showConnectionStatus("交易服务器：已连接成功!", kNoticeBrightColour, state);
        }
        break;
      case gateway::kForcedOut:
        m_tables.markSentWithoutReport();
        host.showConnectionStatus("重复登录，您已被强制退出！", kNoticeGreyColour, state);
        break;
      case gateway::kNoAccount:
        host.showConnectionStatus("", kNoticeGreyColour, state);
        break;
      case gateway::kLost:
        m_tables.markSentWithoutReport();
        host.showConnectionStatus(versionNoticeShown ? "交易服务器强制退出！" : "交易服务器已断开, 正在重连中...！",
                                  kNoticeGreyColour, state);
        break;
      default:
        break;
    }
  } else if (role == gateway::kRoleQuery) {
    if (state == gateway::kLoggedIn && m_c.states.trade == gateway::kLoggedIn) m_tables.sendAccountFigures();
    if (state == gateway::kForcedOut || state == gateway::kLost) m_tables.emptyListsAfterQueryLoss();
  }
}

void TradingDesk::showInitialNotice() {
  m_c.host.showConnectionStatus("交易服务器已断开！", kNoticeGreyColour, 0);
}

void TradingDesk::prepareOrderTablesFromAnyThread() {
  auto& dispatcher = m_c.hub.dispatcher();
  // On the GUI thread the work runs directly; posting it and then waiting would block the very
  // thread that has to run it until the time-out.
  if (dispatcher.isGuiThread()) {
    m_tables.prepareOrderTables();
    return;
  }
  // Once the hub is closed, nothing is posted or waited for.
  if (m_c.hub.isClosed()) return;
  // The promise is shared with the task so that it stays alive if the task runs after this
  // function has stopped waiting.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  dispatcher.post([this, done] {
    m_tables.prepareOrderTables();
    done->set_value();
  });
  // A GUI thread that no longer dispatches (shutting down) must not hold
  // the poll for ever; the task runs before any later reply either way.
  finished.wait_for(kPrepareWait);
}

}  // namespace velmora::desk
