/*
 * Assembles the trading panel: the status strip on top, the order ticket at the left, and tabs for
 * orders, positions, executions, funds, history and password change. Data comes in through the
 * host-facing methods, which pass each record to the matching widget or model. User actions go out
 * through send(), which wraps texts into a PanelCommandRecord for m_host, and through the ticket's
 * send callback. Execution summaries and the positions total line are derived here from the list
 * models' change signals. State kept between calls covers the current view name, the host-set
 * checked state of two order buttons, the execution grouping and the realised-profit text.
 */
#include "gui/components/trading_panel/trading_panel.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "client/desk/csv_export.h"
#include "gui/components/trading_panel/execution_summary.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/order_ticket_form.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/panel_table.h"
#include "gui/components/trading_panel/password_page.h"
#include "gui/components/trading_panel/quantity_price_dialog.h"
#include "gui/components/trading_panel/query_pages.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/controls/core_text.h"
#include "gui/controls/message_box.h"
#include "gui/controls/theme.h"

namespace velmora::components {

namespace theme = ui::theme;
using Column = PanelListModel::Column;

namespace {

// Uses the byte count, so a zero byte inside the text does not end it early.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// These hold the untranslated texts, which serve both as the command words sent to the host and as
// the keys that buttons are looked up by; shown() gives the translated label.
const QString kAll = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "全部"));
const QString kCancellable = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "可撤"));
const QString kCancelAll = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "全部撤单"));
const QString kDetail = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "成交明细"));
const QString kByOrder = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "按委托汇总"));
const QString kByContract = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "按合约汇总"));
const QString kFunds = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "资金状况"));
const QString kHistory = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "交易历史"));

// What the user reads for a text marked above (the text itself is the command word).
QString shown(const QString& source) {
  // Translated at call time from the marked source text; only the display uses the result, never a
  // command.
  return QCoreApplication::translate("TradingPanel", source.toUtf8().constData());
}

// Column positions are relied on elsewhere: the side is column 4, the status and reason are named
// by kOrderStatusColumn and kOrderReasonColumn, and amendRow reads fields 1, 4, 5, 6, 7 and 11 by
// index.
std::vector<Column> orderColumns() {
  return {{QCoreApplication::translate("TradingPanel", "委托时间")},
          {QCoreApplication::translate("TradingPanel", "名称")},
          {QCoreApplication::translate("TradingPanel", "代码")},
          {QCoreApplication::translate("TradingPanel", "类型")},
          {QCoreApplication::translate("TradingPanel", "买卖")},
          {QCoreApplication::translate("TradingPanel", "委托价格"), true},
          {QCoreApplication::translate("TradingPanel", "委手"), true},
          {QCoreApplication::translate("TradingPanel", "成手"), true},
          {QCoreApplication::translate("TradingPanel", "状态")},
          {QCoreApplication::translate("TradingPanel", "手续费"), true},
          {QCoreApplication::translate("TradingPanel", "成交均价"), true},
          {QCoreApplication::translate("TradingPanel", "委托号")},
          {QCoreApplication::translate("TradingPanel", "原因")},
          {QCoreApplication::translate("TradingPanel", "改单")}};
}

// positionTotals reads the profit at index 5 and the currency at index 6, and setSignedColumn(5)
// colours the same field.
std::vector<Column> positionColumns() {
  return {{QCoreApplication::translate("TradingPanel", "名称")},
          {QCoreApplication::translate("TradingPanel", "代码")},
          {QCoreApplication::translate("TradingPanel", "买卖")},
          {QCoreApplication::translate("TradingPanel", "持仓量"), true},
          {QCoreApplication::translate("TradingPanel", "成本价"), true},
          {QCoreApplication::translate("TradingPanel", "浮动盈亏"), true},
          {QCoreApplication::translate("TradingPanel", "币种")}};
}

std::vector<Column> executionColumns() {
  return {{QCoreApplication::translate("TradingPanel", "成交时间")},
          {QCoreApplication::translate("TradingPanel", "名称")},
          {QCoreApplication::translate("TradingPanel", "代码")},
          {QCoreApplication::translate("TradingPanel", "买卖")},
          {QCoreApplication::translate("TradingPanel", "成交均价"), true},
          {QCoreApplication::translate("TradingPanel", "成交量"), true},
          {QCoreApplication::translate("TradingPanel", "委托号")}};
}

// The widths for the two summary lists are passed in showExecutionGrouping, not set in the
// constructor.
std::vector<Column> byOrderColumns() {
  return {{QCoreApplication::translate("TradingPanel", "委托号")},
          {QCoreApplication::translate("TradingPanel", "名称")},
          {QCoreApplication::translate("TradingPanel", "代码")},
          {QCoreApplication::translate("TradingPanel", "买卖")},
          {QCoreApplication::translate("TradingPanel", "成交均价"), true},
          {QCoreApplication::translate("TradingPanel", "成交量"), true},
          {QCoreApplication::translate("TradingPanel", "笔数"), true}};
}

std::vector<Column> byContractColumns() {
  return {{QCoreApplication::translate("TradingPanel", "名称")},
          {QCoreApplication::translate("TradingPanel", "代码")},
          {QCoreApplication::translate("TradingPanel", "买卖")},
          {QCoreApplication::translate("TradingPanel", "成交均价"), true},
          {QCoreApplication::translate("TradingPanel", "成交量"), true},
          {QCoreApplication::translate("TradingPanel", "笔数"), true}};
}

}  // namespace

const QString TradingPanel::kOrdersTab = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "委托"));
const QString TradingPanel::kPositionsTab = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "持仓"));
const QString TradingPanel::kExecutionsTab = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "成交"));
const QString TradingPanel::kFundsTab = kFunds;
const QString TradingPanel::kHistoryTab = kHistory;
const QString TradingPanel::kPasswordTab = QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "修改密码"));

// The host pointer may be null; send() and the ticket callback check it before every outbound
// call.
TradingPanel::TradingPanel(desk::ITradePanelHost* host, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_strip(new StatusStrip(this)),
      m_ticket(new OrderTicketForm(this)),
      m_tabs(new QTabWidget(this)),
      m_orders(
          new ListPage({kAll, kCancellable, QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "撤单")), kCancelAll},
                       orderColumns(), this)),
      m_positions(new ListPage({QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "持仓")),
                                QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "平仓")),
                                QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "全部平仓"))},
                               positionColumns(), this)),
      m_executions(
          new ListPage({kDetail, kByOrder, kByContract, QString::fromUtf8(QT_TRANSLATE_NOOP("TradingPanel", "刷新"))},
                       executionColumns(), this)),
      m_funds(new FundsPage(this)),
      m_history(new HistoryPage(this)),
      m_password(new PasswordPage(this)),
      m_byOrder(new PanelListModel(byOrderColumns(), this)),
      m_byContract(new PanelListModel(byContractColumns(), this)),
      m_executionGrouping(kDetail) {
  setObjectName("tradingPanel");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(theme::darkFormStyle() + QStringLiteral("QWidget#tradingPanel { background: rgb(14,15,19); }"));
  setFont(theme::songTi(9));
  m_ticket->setFixedWidth(250);
  m_tabs->setObjectName("panelTabs");
  m_tabs->addTab(m_orders, shown(kOrdersTab));
  m_tabs->addTab(m_positions, shown(kPositionsTab));
  m_tabs->addTab(m_executions, shown(kExecutionsTab));
  m_tabs->addTab(m_funds, shown(kFundsTab));
  m_tabs->addTab(m_history, shown(kHistoryTab));
  m_tabs->addTab(m_password, shown(kPasswordTab));

  m_orders->table().setColumnWidths({125, 90, 60, 76, 36, 70, 45, 45, 55, 55, 70, 60, 120, 90});
  // Side, tip and signed columns are given by position and must match the column lists above.
  m_orders->model().setSideColumn(4);
  m_orders->model().setTipColumn(kOrderStatusColumn, kOrderReasonColumn);
  m_positions->table().setColumnWidths({130, 80, 40, 70, 90, 100, 60});
  m_positions->model().setSideColumn(2);
  m_positions->model().setSignedColumn(5);
  m_executions->table().setColumnWidths({130, 100, 80, 40, 90, 70, 90});
  m_executions->model().setSideColumn(3);
  m_byOrder->setSideColumn(3);
  m_byContract->setSideColumn(2);
  // Only the filter and grouping buttons are checkable; the action buttons stay plain push
  // buttons.
  for (const QString& text : {kAll, kCancellable, kDetail, kByOrder, kByContract}) {
    (text == kAll || text == kCancellable ? m_orders : m_executions)->button(text)->setCheckable(true);
  }
  // Start state: all orders, and executions shown in detail.
  m_orders->button(kAll)->setChecked(true);
  m_executions->button(kDetail)->setChecked(true);
  const std::pair<ListPage*, std::vector<std::pair<QString, QString>>> tips[] = {
      {m_orders,
       {{kAll, tr("查询并列出当日全部委托")},
        {kCancellable, tr("查询并列出尚未成交、可以撤销的委托")},
        {QStringLiteral("撤单"), tr("撤销列表中选中的委托")},
        {kCancelAll, tr("撤销全部可撤委托")}}},
      {m_positions,
       {{QStringLiteral("持仓"), tr("查询当前持仓")},
        {QStringLiteral("平仓"), tr("平掉列表中选中的持仓")},
        {QStringLiteral("全部平仓"), tr("平掉全部持仓")}}},
      {m_executions,
       {{kDetail, tr("逐笔列出当日成交")},
        {kByOrder, tr("按委托合并当日成交")},
        {kByContract, tr("按合约合并当日成交")},
        {QStringLiteral("刷新"), tr("重新查询当日成交")}}},
  };
  for (const auto& [page, texts] : tips) {
    for (const auto& [text, tip] : texts) {
      // A text for which button() returns null is skipped.
      if (QPushButton* b = page->button(text)) b->setToolTip(tip);
    }
  }
  m_strip->floatButton()->setToolTip(tr("交易面板成为单独的窗口；再按一次停靠回主窗口"));
  m_strip->hideButton()->setToolTip(tr("隐藏交易面板；标题栏的“交易”可重新显示"));

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(m_ticket);
  body->addWidget(m_tabs, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_strip);
  layout->addLayout(body, 1);

  // Tickets bypass send() and go to the host's own ticket entry.
  m_ticket->setSend([this](const desk::OrderTicket& ticket) {
    if (m_host) m_host->panelTicket(ticket);
  });
  // Float and hide are not acted on here; the host gets the command word and decides what to do.
  connect(m_strip->floatButton(), &QPushButton::clicked, this, [this] { send(desk::PanelMsg::HostCommand, {"浮动"}); });
  connect(m_strip->hideButton(), &QPushButton::clicked, this, [this] { send(desk::PanelMsg::HostCommand, {"隐藏"}); });
  m_orders->setButtonAction([this](const QString& text) { orderButton(text); });
  m_orders->setRowAction(
      [this](int row) { send(desk::PanelMsg::OrderRowClick, {m_orders->model().rowText(row).toStdString()}); });
  m_positions->setButtonAction(
      [this](const QString& text) { send(desk::PanelMsg::PositionCommand, {text.toStdString()}); });
  m_positions->setRowAction(
      [this](int row) { send(desk::PanelMsg::ContractPick, {m_positions->model().rowText(row).toStdString()}); });
  m_executions->setButtonAction([this](const QString& text) { executionButton(text); });
  // The funds query goes out as a history command whose second text names the funds view, with the
  // history page's dates attached. selectView runs first and tells the host about the view only
  // when it changes.
  m_funds->setQueryAction([this] {
    selectView(kFunds);
    send(desk::PanelMsg::HistoryCommand,
         {"查询", kFunds.toStdString(), m_history->fromDate().toStdString(), m_history->toDate().toStdString()});
  });
  m_history->setCommandAction([this](const QString& command) {
    selectView(kHistory);
    send(desk::PanelMsg::HistoryCommand, {command.toStdString(), kHistory.toStdString(),
                                          m_history->fromDate().toStdString(), m_history->toDate().toStdString()});
  });
  m_password->setSubmitAction([this](const QString& current, const QString& fresh, const QString& repeat) {
    send(desk::PanelMsg::PasswordCommand, {current.toStdString(), fresh.toStdString(), repeat.toStdString()});
  });
  connect(m_tabs, &QTabWidget::currentChanged, this, &TradingPanel::tabChanged);
  // Each list table gets a context menu with CSV export, plus amend on the orders list.
  for (ListPage* page : {m_orders, m_positions, m_executions}) {
    page->table().setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&page->table(), &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { listMenu(*page, at); });
  }

  // The summaries follow the detail rows, computed once per burst of changes.
  PanelListModel* detail = &m_executions->model();
  // Batches updates. In a grouped view, the first change sets m_groupingDirty and queues one
  // zero-delay rebuild; later changes before the event loop runs only find the flag set. In detail
  // view nothing is queued.
  auto changed = [this] {
    if (m_executionGrouping == kDetail || m_groupingDirty) return;
    m_groupingDirty = true;
    QTimer::singleShot(0, this, [this] { showExecutionGrouping(); });
  };
  connect(detail, &QAbstractItemModel::rowsInserted, this, changed);
  connect(detail, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(detail, &QAbstractItemModel::dataChanged, this, changed);
  connect(detail, &QAbstractItemModel::modelReset, this, changed);

  // The positions' total line follows their rows.
  PanelListModel* held = &m_positions->model();
  // Inserts are not connected: an inserted row is empty until a set-row or set-all fills it, and
  // that emits dataChanged.
  auto total = [this] {
    const QString floating = positionTotals(m_positions->model().rows());
    // The floating and realised parts are joined by three spaces only when both are present;
    // otherwise the footer holds whichever exists, or nothing.
    m_positions->setFooter(floating.isEmpty() || m_realised.isEmpty() ? floating + m_realised
                                                                      : floating + QStringLiteral("   ") + m_realised);
  };
  // Kept so that realisedProfit can refresh the footer without a model change.
  m_updateTotals = total;
  connect(held, &QAbstractItemModel::rowsRemoved, this, total);
  connect(held, &QAbstractItemModel::dataChanged, this, total);
  connect(held, &QAbstractItemModel::modelReset, this, total);
}

TradingPanel::~TradingPanel() = default;

void TradingPanel::send(desk::PanelMsg msg, std::vector<std::string> texts) {
  // The texts are moved into the record; with no host the command is dropped.
  if (m_host) m_host->panelCommand(msg, desk::PanelCommandRecord{std::move(texts)});
}

void TradingPanel::orderButton(const QString& text) {
  // The selection of "全部" / "可撤" is the host's to set (1425), not the click's.
  m_orders->button(kAll)->setChecked(m_allSelected);
  m_orders->button(kCancellable)->setChecked(m_cancellableSelected);
  std::vector<std::string> texts{text.toStdString()};
  // Cancel-all carries every order row, each joined with commas and the rows separated by
  // semicolons: rows [a,b] and [c,d] are sent as "a,b;c,d".
  if (text == kCancelAll) {
    const PanelListModel& model = m_orders->model();
    QStringList rows;
    rows.reserve(model.rowCount());
    for (int i = 0; i < model.rowCount(); ++i) rows << model.rowText(i);
    texts.push_back(rows.join(QLatin1Char(';')).toStdString());
  }
  send(desk::PanelMsg::OrderCommand, std::move(texts));
}

void TradingPanel::executionButton(const QString& text) {
  // The grouping buttons behave as a radio group. The chosen one is checked and the others
  // cleared, and the view is rebuilt before the host is told. Other buttons only reach the host.
  if (text == kDetail || text == kByOrder || text == kByContract) {
    m_executionGrouping = text;
    for (const QString& b : {kDetail, kByOrder, kByContract}) m_executions->button(b)->setChecked(b == text);
    showExecutionGrouping();
  }
  send(desk::PanelMsg::ExecutionCommand, {text.toStdString()});
}

void TradingPanel::showExecutionGrouping() {
  // The flag is cleared first, so any change after this point can queue a fresh rebuild.
  m_groupingDirty = false;
  const QList<QStringList>& rows = m_executions->model().rows();
  if (m_executionGrouping == kByOrder) {
    // setRows resets the summary model, so each rebuild recomputes the summary in full from the
    // current detail rows.
    m_byOrder->setRows(summariseExecutions(rows, ExecutionGrouping::ByOrder));
    m_executions->showModel(m_byOrder, {90, 100, 80, 40, 90, 70, 50});
  } else if (m_executionGrouping == kByContract) {
    m_byContract->setRows(summariseExecutions(rows, ExecutionGrouping::ByContract));
    m_executions->showModel(m_byContract, {100, 80, 40, 90, 70, 50});
  } else {
    // The detail view passes no summary model, with the detail widths set in the constructor.
    m_executions->showModel(nullptr, {130, 100, 80, 40, 90, 70, 90});
  }
}

void TradingPanel::listMenu(ListPage& page, const QPoint& at) {
  QMenu menu(this);
  const QModelIndex index = page.table().indexAt(at);
  // Amend is offered only on the orders page, only while that page shows its own model, and only
  // for a row under the cursor. It is enabled only when the status reads 已提交, the same test
  // amendRow repeats.
  if (&page == m_orders && index.isValid() && page.table().model() == &page.model()) {
    const QStringList& fields = page.model().rows().value(index.row());
    QAction* amend = menu.addAction(tr("改单"), this, [this, row = index.row()] { amendRow(row); });
    amend->setEnabled(fields.value(kOrderStatusColumn) == QStringLiteral("已提交"));
  }
  // The page is captured by reference; menu.exec below blocks until the action has run.
  menu.addAction(tr("导出CSV…"), this, [this, &page] {
    const QString title = m_tabs->tabText(m_tabs->indexOf(&page));
    const QString path = QFileDialog::getSaveFileName(this, tr("导出CSV"), title + QStringLiteral(".csv"),
                                                      QStringLiteral("CSV (*.csv)"));
    QString error;
    // Cancelling the file dialog gives an empty path and exports nothing; a write failure shows
    // the writer's message.
    if (!path.isEmpty() && !exportList(page, path, &error)) ui::showOkBox(this, error);
  });
  menu.exec(page.table().viewport()->mapToGlobal(at));
}

bool TradingPanel::exportList(ListPage& page, const QString& path, QString* error) {
  // Exports what the table currently shows, including a summary model when one is displayed, using
  // display texts and header titles.
  const QAbstractItemModel* model = page.table().model();
  desk::ListTable table;
  for (int c = 0; c < model->columnCount(); ++c) {
    table.columns.push_back(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  }
  for (int r = 0; r < model->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < model->columnCount(); ++c) row.push_back(model->index(r, c).data().toString().toStdString());
    table.rows.push_back(std::move(row));
  }
  std::string why;
  if (desk::writeCsvFile(path.toStdString(), table, &why)) return true;
  // The reason is written only when the caller passed an error pointer.
  if (error) *error = QString::fromStdString(why);
  return false;
}

void TradingPanel::amendRow(int row) {
  // Copied and checked again, because the list may have changed since the menu opened; an
  // out-of-range row gives an empty list and returns here.
  const QStringList fields = m_orders->model().rows().value(row);
  if (fields.value(kOrderStatusColumn) != QStringLiteral("已提交")) return;
  const QString orderId = fields.value(11);
  const QString price = fields.value(5);
  // Unfilled is ordered minus filled, and at least 1: ordered 10 and filled 4 give 6. Text that is
  // not a number counts as 0, so two blank fields give 1.
  const int unfilled = std::max(fields.value(6).toInt() - fields.value(7).toInt(), 1);
  const int point = static_cast<int>(price.indexOf(QLatin1Char('.')));
  QuantityPriceDialog::Form form;
  form.title = tr("改单");
  form.summary = tr("委托 %1  %2 %3 %4  未成交 %5").arg(orderId, fields.value(1), fields.value(4), price).arg(unfilled);
  form.maxQuantity = 1000000000;
  form.quantity = unfilled;
  // The precision is the number of digits after the point in the shown price: "3.250" gives 3 and
  // a tick of 0.001, while "325" gives 0 and a tick of 1.
  form.precision = point < 0 ? 0 : static_cast<int>(price.size()) - point - 1;
  form.tick = std::pow(10.0, -form.precision);
  form.price = price.toDouble();
  auto answer = QuantityPriceDialog::ask(form, this);
  if (!answer) return;
  // The unfilled quantity as it was shown: the desk takes what is unfilled when the cancel lands.
  const std::string quantity = answer->quantity.toInt() == unfilled ? std::string() : answer->quantity.toStdString();
  // Sent as order id, price text and quantity, with an empty quantity when it was left unchanged.
  send(desk::PanelMsg::OrderAmend, {orderId.toStdString(), answer->price.toStdString(), quantity});
}

void TradingPanel::selectView(const QString& view) {
  // Selecting the same view again sends nothing.
  if (m_view == view) return;
  m_view = view;
  send(desk::PanelMsg::ViewCommand, {view.toStdString()});
}

void TradingPanel::tabChanged(int index) {
  // By page: the tab texts are translated, the view names are not.
  const QWidget* page = m_tabs->widget(index);
  // Funds and history switch the host view only on a change. Opening executions sends the
  // executions tab name every time, without that check.
  if (page == m_funds || page == m_history) selectView(page == m_funds ? kFunds : kHistory);
  // The day's fills load when the list is opened.
  if (page == m_executions) send(desk::PanelMsg::ViewCommand, {kExecutionsTab.toStdString()});
}

// Rows whose profit is not a number are skipped, and an empty currency is grouped as "---". For
// profits 10 and -4 in USD and 5 with no currency, the result is "USD 6.00" and "--- 5.00", joined
// by three spaces after the translated prefix. With no numeric rows the result is empty.
QString positionTotals(const QList<QStringList>& rows) {
  // Floating profit by currency, in the order the currencies first appear.
  QStringList currencies;
  QList<double> sums;
  for (const QStringList& fields : rows) {
    bool ok = false;
    const double profit = fields.value(5).toDouble(&ok);
    if (!ok) continue;
    const QString currency = fields.value(6).isEmpty() ? QStringLiteral("---") : fields.value(6);
    qsizetype at = currencies.indexOf(currency);
    if (at < 0) {
      currencies << currency;
      sums << 0.0;
      at = currencies.size() - 1;
    }
    sums[at] += profit;
  }
  if (currencies.isEmpty()) return {};
  QStringList parts;
  for (qsizetype i = 0; i < currencies.size(); ++i) {
    parts << QStringLiteral("%1 %2").arg(currencies[i], QString::number(sums[i], 'f', 2));
  }
  return QCoreApplication::translate("TradingPanel", "浮动盈亏合计：") + parts.join(QStringLiteral("   "));
}

void TradingPanel::status(const desk::PanelStatusRecord& r) {
  m_strip->setStatus(r);
}

void TradingPanel::contractInfo(const desk::PanelContractInfo& r) {
  m_ticket->setContractInfo(r);
}

void TradingPanel::positionList(const desk::PanelListCommand& r) {
  m_positions->model().apply(r);
}

void TradingPanel::orderList(const desk::PanelListCommand& r) {
  m_orders->model().apply(r);
}

void TradingPanel::listButton(const desk::PanelListButton& r) {
  const QString text = fromUtf8(r.text);
  // Only the two filter buttons are tracked; any other button text from the host is ignored.
  const bool selected = r.selected != 0;
  if (text == kAll) {
    m_allSelected = selected;
  } else if (text == kCancellable) {
    m_cancellableSelected = selected;
  } else {
    return;
  }
  // The stored flag and the check mark are set together, so the next click's restore in
  // orderButton keeps this state.
  m_orders->button(text)->setChecked(selected);
}

void TradingPanel::executionList(const desk::PanelListCommand& r) {
  m_executions->model().apply(r);
}

void TradingPanel::fundsView(const desk::PanelTextView& r) {
  // Funds text passes through coreTextLines, while history text is shown as received.
  m_funds->report().apply(r.flag, ui::coreTextLines(fromUtf8(r.text)));
}

void TradingPanel::historyView(const desk::PanelTextView& r) {
  m_history->report().apply(r.flag, fromUtf8(r.text));
}

void TradingPanel::historyLine(const desk::PanelMessageLine& r) {
  m_history->setMessageLine(ui::coreText(r.text), r.colour);
}

void TradingPanel::realisedProfit(const desk::PanelMessageLine& r) {
  m_realised = fromUtf8(r.text);
  // The footer is refreshed at once, so the new realised text shows without waiting for a
  // positions change.
  if (m_updateTotals) m_updateTotals();
}

void TradingPanel::passwordStatus(const desk::PanelPasswordStatus& r) {
  m_password->setStatus(ui::coreText(r.text), r.colour);
}

// Creates and shows the panel. With a parent, Qt deletes it along with the parent; without one,
// the caller owns the returned pointer.
TradingPanel* Dll_ShowMarketoriaDlg(QWidget* parent, desk::ITradePanelHost* host) {
  auto* panel = new TradingPanel(host, parent);
  panel->show();
  return panel;
}

}  // namespace velmora::components
