#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "client/desk/trade_panel_contract.h"

class QTabWidget;

namespace velmora::components {

class FundsPage;
class HistoryPage;
class ListPage;
class OrderTicketForm;
class PanelListModel;
class PasswordPage;
class StatusStrip;

// The trading panel: the status strip on top, the order ticket at the left
// and the lists and forms in tabs. It speaks only the panel contract: every
// host call changes exactly what its message says, every user action is
// one record to the host, laid out as the host reads it. GUI thread.
class TradingPanel final : public QWidget, public desk::ITradePanel {
  Q_OBJECT
 public:
  explicit TradingPanel(desk::ITradePanelHost* host, QWidget* parent = nullptr);
  ~TradingPanel() override;

  void setHost(desk::ITradePanelHost* host) { m_host = host; }

  // ITradePanel
  void status(const desk::PanelStatusRecord& r) override;
  void contractInfo(const desk::PanelContractInfo& r) override;
  void positionList(const desk::PanelListCommand& r) override;
  void orderList(const desk::PanelListCommand& r) override;
  void listButton(const desk::PanelListButton& r) override;
  void executionList(const desk::PanelListCommand& r) override;
  void fundsView(const desk::PanelTextView& r) override;
  void historyView(const desk::PanelTextView& r) override;
  void historyLine(const desk::PanelMessageLine& r) override;
  void passwordStatus(const desk::PanelPasswordStatus& r) override;
  void realisedProfit(const desk::PanelMessageLine& r) override;

  // The list as its table shows it, as CSV (UTF-8 with BOM, as the board's
  // export); false with *error when the file cannot be written.
  bool exportList(ListPage& page, const QString& path, QString* error = nullptr);
  // 改单 of the order in row `row` of the 委托 list: asks the new price and
  // quantity (the unfilled quantity first), then sends 1476. Only for "已提交" rows.
  void amendRow(int row);

  StatusStrip& statusStrip() { return *m_strip; }
  OrderTicketForm& ticketForm() { return *m_ticket; }
  QTabWidget& tabs() { return *m_tabs; }
  ListPage& ordersPage() { return *m_orders; }
  ListPage& positionsPage() { return *m_positions; }
  ListPage& executionsPage() { return *m_executions; }
  FundsPage& fundsPage() { return *m_funds; }
  HistoryPage& historyPage() { return *m_history; }
  PasswordPage& passwordPage() { return *m_password; }

  // The order list's status cell shows the reason of a refusal as its tooltip.
  static constexpr int kOrderStatusColumn = 8;
  static constexpr int kOrderReasonColumn = 12;

  // The tab titles, as the tabs show them.
  static const QString kOrdersTab, kPositionsTab, kExecutionsTab, kFundsTab, kHistoryTab, kPasswordTab;

 private:
  void send(desk::PanelMsg msg, std::vector<std::string> texts);
  void orderButton(const QString& text);
  void executionButton(const QString& text);
  void selectView(const QString& view);
  void tabChanged(int index);
  void showExecutionGrouping();
  void listMenu(ListPage& page, const QPoint& at);

  desk::ITradePanelHost* m_host;
  StatusStrip* m_strip;
  OrderTicketForm* m_ticket;
  QTabWidget* m_tabs;
  ListPage* m_orders;
  ListPage* m_positions;
  ListPage* m_executions;
  FundsPage* m_funds;
  HistoryPage* m_history;
  PasswordPage* m_password;
  PanelListModel* m_byOrder;
  PanelListModel* m_byContract;
  QString m_executionGrouping;
  bool m_groupingDirty = false;
  QString m_view;      // the view last told to the host
  QString m_realised;  // the host's realised-profit line, beside the floating total
  std::function<void()> m_updateTotals;
  bool m_allSelected = true;
  bool m_cancellableSelected = false;
};

// "浮动盈亏合计：美元 264.00   人民币 -3.50": the floating profit of the
// position rows (profit field 5, currency field 6) summed by currency; empty without rows.
QString positionTotals(const QList<QStringList>& rows);

// The component's function, as the host calls it: the panel as a child of
// `parent`, sending to `host`.
TradingPanel* Dll_ShowMarketoriaDlg(QWidget* parent, desk::ITradePanelHost* host);

}  // namespace velmora::components
