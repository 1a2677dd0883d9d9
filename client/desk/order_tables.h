#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/desk/desk_context.h"
#include "client/desk/order_rows.h"
#include "client/gateway/requests.h"
#include "client/records/records.h"

namespace velmora::desk {

// Which rows of the paged order-state query come next: kind and page after
// a reply with or without rows; nothing when the query is finished.
struct OrderPaging {
  int kind = 2;
  int page = 1;
  bool finished = false;
};
OrderPaging nextOrderPage(OrderPaging current, bool hadRows);

// The customer's trading state: all orders of the day, the cancellable
// orders, the positions, the account figures; the paged queries that fill
// them and the replies and pushes that change them, mirrored to the panel.
// GUI thread (the handlers run there); the context outlives it.
class OrderTables {
 public:
  static constexpr std::size_t kKeptOrders = 100;

  explicit OrderTables(DeskContext& context) : m_c(context) {}
  OrderTables(const OrderTables&) = delete;
  OrderTables& operator=(const OrderTables&) = delete;

  // Handlers, by message.
  void onAllOrdersQuery();                                           // 11083
  void onCancellableQuery();                                         // 11084
  void onAllOrdersPage(const gateway::SubmittedOrdersPage* page);    // 11095
  void onCancellablePage(const gateway::SubmittedOrdersPage* page);  // 11096
  void onPositionQuery();                                            // 11078
  void onPositionRow(const gateway::PositionResult* row);            // 11076
  void onPositionPush(const gateway::PositionResult& row);           // 11103
  void applyOrderInfo(const gateway::OrderInfo& info);               // 11092-11094
  void onFundsQuery();                                               // 11098, funds view
  void onFundsReply(const gateway::SummaryResult& r);                // 11100
  void onSummaryReply(const gateway::SummaryResult& r);              // 11077
  void onSummaryPush(const gateway::SummaryResult& r);               // 11104
  void onExecutionQuery();                                           // 11112
  void onExecutionsPage(const gateway::SubmittedOrdersPage* page);   // 11113
  // A list opened in the panel loads itself when the desk is free (no box
  // when it is not): 资金状况 (view 0) and 成交.
  void onFundsShown();
  void onExecutionsShown();

  // A sent order's local row ("---"), then the table is trimmed.
  void recordLocalRow(const gateway::NewOrderRequest& request);
  // The start-up poll before its order query (after every query login, and
  // after a trade re-login): the day's orders are fetched in full and merged
  // into the tables; no row is removed. Paging at kind 2, page 1.
  void prepareOrderTables();
  // The trade connection went down: every sent order without a report yet
  // may or may not have reached the server; its row says so until the next
  // fetch of the day's orders settles it.
  void markSentWithoutReport();
  // The query connection went down or was forced out.
  void emptyListsAfterQueryLoss();
  // The status record with the account figures.
  void sendAccountFigures();

  // The panel's list of orders (all or cancellable) with new rows at the
  // top (1), at the end (2) or reloaded (0).
  void showSelectedOrders(int mode);
  void setOrderFilter(int filter);
  // Every position row rewritten in the panel.
  void showAllPositions();
  // A quote of the code reached the store: a position in it takes its
  // floating profit from the new last price; its row, the funds view and
  // the status record follow when the profit changed.
  void onQuote(const std::string& code);

  // Told when an order placed by the copy engine reaches "已成交", "已作废"
  // or "已取消" (the ProxyOrder table keeps it).
  void setCopyOrderFinished(std::function<void(const OrderRow&)> sink) { m_copyOrderFinished = std::move(sink); }
  // Told of every report of an order this client placed for the account
  // itself (not the copy engine's), as the order-history dialog lists it.
  void setOwnOrderChanged(std::function<void(const gateway::UserOrderRow&)> sink) {
    m_ownOrderChanged = std::move(sink);
  }
  // Told of every order report once it is applied (the desk's amend follows its cancel there).
  void setReportWatcher(std::function<void(const gateway::OrderInfo&)> watcher) {
    m_reportWatcher = std::move(watcher);
  }

  std::vector<OrderRow>& orders() { return m_orders; }
  std::vector<OrderRow>& cancellable() { return m_cancellable; }
  std::vector<PositionRow>& positions() { return m_positions; }
  const std::string& pickedCode() const { return m_picked; }
  void setPickedCode(std::string code) { m_picked = std::move(code); }
  int orderFilter() const { return m_filter; }
  int selectedView() const { return m_view; }
  void setSelectedView(int view) { m_view = view; }
  const std::string& fundsText() const { return m_funds; }
  const std::string& dayTradesText() const { return m_dayTrades; }
  OrderPaging paging() const { return m_paging; }

  // The reason and amend link shown beside an order; keyed by order id and
  // by client reference, so that they survive the list's reloads.
  void setOrderNote(const std::string& key, const OrderNote& note);
  OrderNote noteFor(const OrderRow& row) const;

  // Rows shown for the lists, for the CSV export.
  std::vector<std::string> orderListLines() const;
  std::vector<std::string> positionLines() const;
  const std::vector<std::string>& executionLines() const { return m_executionLines; }

 private:
  bool queryConnectionUp();
  std::string profitOf(const PositionRow& p) const;
  int precisionOf(const std::string& code) const;
  void upsertPosition(const gateway::PositionResult& r, bool removeWhenFlat);
  void trimOrders();
  void sendAllOrdersPage();
  // Every row to `precision`, or each to its own contract's without one.
  std::string orderLinesText(const std::vector<OrderRow>& rows, std::optional<int> precision) const;
  void noticeRefusal(const OrderRow& row, const std::string& reason);
  // The part of a fill that closes a position adds its profit to the realised line.
  void realiseFill(const OrderRow& row, double filledBefore, double valueBefore);
  double floatingProfitSum() const;
  // The server's figures as of its last summary, moved by the change of the
  // floating profit since then.
  void remember(const gateway::SummaryResult& r, bool full);
  gateway::SummaryResult followingProfit() const;
  void mergeDayPage(const gateway::SubmittedOrdersPage* page);
  // After the whole day was read: rows marked before the fetch began whose
  // order the server does not list were never received.
  void settleNoReportRows();
  void rebuildCancellable();
  // An order the server reported or listed: remembered for the likeness
  // match of the day fetch (see mayTakeOrder).
  void noteSighting(const std::string& orderId, const std::string& clientRef);
  // Whether the listed order `orderId` may be the order of `row`, a row
  // without an order id that looks like it: never when a report gave the
  // order to a client reference, nor when the order was reported or listed
  // before the row was sent (no order is seen before it is placed).
  bool mayTakeOrder(const OrderRow& row, const std::string& orderId) const;

  DeskContext& m_c;
  std::vector<OrderRow> m_orders;       // newest first
  std::vector<OrderRow> m_cancellable;  // newest first, "已提交" only
  std::vector<PositionRow> m_positions;
  int m_positionRowsShown = 0;
  std::unordered_set<std::string> m_seenAll;
  std::unordered_set<std::string> m_seenCancellable;
  std::unordered_set<std::string> m_seenExecutions;
  std::vector<std::string> m_executionLines;
  OrderPaging m_paging;
  bool m_dayFetch = false;  // the paging is the full fetch of the day's orders
  unsigned m_dayFetchSerial = 0;
  // Client reference of each no-report row -> the fetch serial when it was marked.
  std::unordered_map<std::string, unsigned> m_noReport;
  // Orders sent so far, and the count when each row without an order id was sent (by client reference).
  unsigned m_sentCount = 0;
  std::unordered_map<std::string, unsigned> m_sentAt;
  struct Sighting {
    unsigned sentBefore = 0;  // orders sent before the order was first reported or listed
    std::string clientRef;    // the row the order belongs to, once known
  };
  std::unordered_map<std::string, Sighting> m_sightings;  // by order id
  int m_cancellablePage = 1;
  int m_executionPage = 1;
  std::string m_executionDate;
  int m_filter = 0;
  int m_view = 0;
  std::string m_picked;
  std::string m_funds;
  std::string m_dayTrades;
  bool m_fundsLoaded = false;        // the funds view shows a block: pushes rewrite it
  gateway::SummaryResult m_summary;  // the last figures the server sent
  double m_summaryProfit = 0;        // the floating profit they were computed with
  bool m_haveSummary = false;
  bool m_fundsShown = false;  // the funds view holds a block
  std::function<void(const OrderRow&)> m_copyOrderFinished;
  std::map<std::string, OrderNote> m_notes;
  std::map<std::string, double> m_realised;  // by currency code, fills seen since the login
  std::function<void(const gateway::OrderInfo&)> m_reportWatcher;
  std::function<void(const gateway::UserOrderRow&)> m_ownOrderChanged;
};

// The status strip's notice of a refused order; without a reason it says the server gave none.
inline constexpr const char* kNoReasonGiven = "服务器未给出原因";
inline constexpr int kRefusalColour = 255;  // red (COLORREF)

// An order of the account as the order-history dialog keeps it: the row's
// texts, the report's time ("YYYY-MM-DD HH:MM:SS"; the row's own when the
// report has none) and the server's state.
gateway::UserOrderRow ownOrderRecord(const OrderRow& row, const std::string& account, const gateway::OrderInfo& info);

// "已实现盈亏(本次登录)：美元 100.00": the realised profit by currency code; empty without any.
std::string realisedProfitText(const std::map<std::string, double>& byCurrency);

// Account figures as the panel shows them.
std::string dayTradesDisplay(const std::string& count);
// The funds block of the funds view ("%-25s%12s\n" lines).
std::string fundsBlock(const gateway::SummaryResult& r);
// Left-aligned (width > 0) or right-aligned (width < 0) in a field of
// |width| columns, counting two columns for every non-ASCII character.
std::string padColumns(const std::string& text, int width);
// Today's date "yyyymmdd" of the server clock.
std::string serverToday(const DeskContext& c);
// "yyyymmdd" -> "yyyy-mm-dd".
std::string dashedDate(const std::string& date);

}  // namespace velmora::desk
