#pragma once

#include <functional>
#include <string>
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

  // A sent order's local row ("---"), then the table is trimmed.
  void recordLocalRow(const gateway::NewOrderRequest& request);
  // The start-up poll before its order query: tables and panel lists empty, paging at kind 2, page 1.
  void prepareOrderTables();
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

  // Told when an order placed by the copy engine reaches "已成交", "已作废"
  // or "已取消" (the ProxyOrder table keeps it).
  void setCopyOrderFinished(std::function<void(const OrderRow&)> sink) { m_copyOrderFinished = std::move(sink); }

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
  int m_cancellablePage = 1;
  int m_executionPage = 1;
  std::string m_executionDate;
  int m_filter = 0;
  int m_view = 0;
  std::string m_picked;
  std::string m_funds;
  std::string m_dayTrades;
  std::function<void(const OrderRow&)> m_copyOrderFinished;
};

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
