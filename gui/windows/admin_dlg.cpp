/*
 * Builds the replenishment console window: fixed-position buttons, a customer table with tick
 * boxes, a strategy selector and a tab widget whose first tab is the order list. Button clicks are
 * forwarded to the ReplenishConsole given through setConsole, and each forward does nothing while
 * no console is set. The console calls back through the IConsoleView methods to fill the customer
 * table, the selector and the order list, to show the run state, and to open the strategy editor
 * or the history dialog. Geometry is computed by hand in layoutControls, which runs at
 * construction and on every resize.
 */
#include "gui/windows/admin_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdlib>
#include <span>

#include "client/replenish/replenish_console.h"
#include "gui/controls/message_box.h"
#include "gui/controls/theme.h"
#include "gui/windows/edit_strategy.h"
#include "gui/windows/ledger_unlock_dialog.h"
#include "gui/windows/search_order_dlg.h"
#include "gui/windows/table_cell.h"

namespace velmora::ui {

namespace {

// Passes the explicit size, so the whole std::string is converted, including any zero bytes,
// rather than stopping at the first one.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Red maps to theme::kRise and Green to theme::kFall; Black, and any value the switch does not
// name, falls through to the return below.
QColor cellColour(replenish::CellColour colour) {
  switch (colour) {
    case replenish::CellColour::Red:
      return theme::kRise;
    case replenish::CellColour::Green:
      return theme::kFall;
    case replenish::CellColour::Black:
      break;
  }
  // Black on the dark panels is the normal text colour.
  return theme::kText;
}

// Pairs of untranslated header text and column width in pixels. QT_TRANSLATE_NOOP only marks the
// texts, and reportList translates them at run time under the same context string. showOrders
// writes cell c into column c, so columns 4 ("买卖") and 8 ("状态") are the ones it colours.
constexpr std::pair<const char*, int> kOrderColumns[] = {{QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "委托时间"), 120},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "账户"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "代码"), 50},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "订单类型"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "买卖"), 40},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "委托价格"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "委手"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "成手"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "状态"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "手续费"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "成交均价"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "委托号"), 90},
                                                         {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "提交单号"), 90}};
// Column 0 carries the account and its tick box, which showCustomers fills and applyStrategy
// reads.
constexpr std::pair<const char*, int> kCustomerColumns[] = {{QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "账户"), 120},
                                                            {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "昵称"), 90},
                                                            {QT_TRANSLATE_NOOP("velmora::ui::CAdminDlg", "策略"), 90}};

// Makes a read-only table that selects whole rows, with one column per entry. The translate
// context must match the one given to QT_TRANSLATE_NOOP, or the lookup finds no translation.
QTableWidget* reportList(QWidget* parent, const char* name, std::span<const std::pair<const char*, int>> columns) {
  auto* list = new QTableWidget(0, static_cast<int>(columns.size()), parent);
  list->setObjectName(QString::fromLatin1(name));
  QStringList headers;
  for (const auto& [title, width] : columns) headers << QCoreApplication::translate("velmora::ui::CAdminDlg", title);
  list->setHorizontalHeaderLabels(headers);
  // Widths are taken by index; columnCount equals columns.size() because the table was created
  // with that count.
  for (int c = 0; c < list->columnCount(); ++c) list->setColumnWidth(c, columns[static_cast<std::size_t>(c)].second);
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(20);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  return list;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// Qt::Window makes this a top-level window even with a parent. Every widget below is a child of
// this window or of its tabs, so Qt deletes them with it. The history dialog is created once,
// hidden, and reused by showHistory.
CAdminDlg::CAdminDlg(store::CDBOrder* orders, std::function<std::vector<std::string>()> boardNames, QWidget* parent)
    : QWidget(parent, Qt::Window), m_boardNames(std::move(boardNames)) {
  setObjectName(QStringLiteral("adminDialog"));
  setWindowTitle(tr("Velmora补单系统"));
  setWindowIcon(theme::appIcon());
  setFont(theme::songTi(9));
  // The buttons keep the narrow widths of the layout: no padding around their texts.
  setStyleSheet(theme::darkFormStyle() + QStringLiteral("QPushButton { padding: 0px; }") + tickBoxStyle());
  setAttribute(Qt::WA_StyledBackground);
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  m_refresh = button(this, "refreshCustomers", tr("更新客户列表"));
  m_run = button(this, "runButton", tr("开始运行"));
  m_runLabel = new QLabel(tr("未运行"), this);
  m_runLabel->setObjectName(QStringLiteral("runLabel"));
  m_history = button(this, "historyButton", tr("查询历史订单"));
  m_customers = reportList(this, "customerList", kCustomerColumns);
  m_manage = button(this, "manageStrategies", tr("策略管理"));
  m_selectorLabel = new QLabel(tr("策略列表:"), this);
  m_selector = new QComboBox(this);
  m_selector->setObjectName(QStringLiteral("strategySelector"));
  m_apply = button(this, "applyStrategy", tr("应用策略"));
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("consoleTabs"));
  m_orders = reportList(m_tabs, "orderList", kOrderColumns);
  m_tabs->addTab(m_orders, tr("客户委托"));
  m_historyDialog = new CSearchOrderDlg(orders, this);
  m_historyDialog->hide();

  // Each forwarding handler tests m_console first, so clicks before setConsole, or after
  // setConsole(nullptr), do nothing.
  connect(m_refresh, &QPushButton::clicked, this, [this] {
    if (m_console) m_console->refreshCustomers();
  });
  connect(m_run, &QPushButton::clicked, this, [this] { toggleRunning(); });
  connect(m_history, &QPushButton::clicked, this, [this] {
    if (m_console) m_console->showHistory();
  });
  connect(m_manage, &QPushButton::clicked, this, [this] {
    if (m_console) m_console->manageStrategies();
  });
  connect(m_apply, &QPushButton::clicked, this, [this] { applyStrategy(); });

  // Sizes first, then centres on the primary screen's available area, so rect() already reflects
  // the 1100x560 size. Without a primary screen the position is left to the platform.
  resize(1100, 560);
  if (auto* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  // Places the controls now, so their geometry is already right when the window is first shown.
  layoutControls();
}

// The history dialog exists from construction, so this can be called at any time afterwards.
void CAdminDlg::setPriceDecimals(std::function<int(const std::string& code)> decimals) {
  m_historyDialog->setPriceDecimals(std::move(decimals));
}

CAdminDlg::~CAdminDlg() = default;

// The new tab goes after the order list and any earlier panels, and the tab widget takes the panel
// as its child.
void CAdminDlg::addPanel(QWidget* panel, const QString& title) {
  m_tabs->addTab(panel, title);
}

// Fixed pixel geometry: the left column (x 5 to 315) holds the customer list and its buttons, and
// the tab widget fills the rest. At 1100x560 the customer list is 310x460 at (5,60), the tabs are
// 770x540 at (325,10), and the bottom row of controls sits at y 525. At the 630x420 minimum the
// tabs are 300 wide and the customer list is 320 high.
void CAdminDlg::layoutControls() {
  const int w = width();
  const int h = height();
  m_refresh->setGeometry(20, 20, 80, 25);
  m_run->setGeometry(110, 20, 60, 25);
  m_runLabel->setGeometry(180, 25, 60, 20);
  m_history->setGeometry(240, 20, 80, 25);
  m_customers->setGeometry(5, 60, 310, h - 100);
  m_manage->setGeometry(15, h - 35, 60, 25);
  m_selectorLabel->setGeometry(95, h - 30, 60, 25);
  // The selector and the apply button are placed from the label's right edge.
  const int labelRight = 95 + 60;
  // With labelRight 155, the selector spans x 160 to 240 and the apply button starts at 257.
  m_selector->setGeometry(labelRight + 5, h - 33, 80, 25);
  m_apply->setGeometry(labelRight + 102, h - 35, 60, 25);
  m_tabs->setGeometry(325, 10, w - 330, h - 20);
}

void CAdminDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
}

// Because the event is ignored, the widget and its contents, such as ticks and orders, stay intact
// for the next show.
void CAdminDlg::closeEvent(QCloseEvent* event) {
  // The console lives as long as the main window; closing only hides it.
  event->ignore();
  hide();
}

// choice is the selector's row position (not the id kept as item data) and is empty when nothing
// is selected. ticked lists the customer rows whose column-0 item is checked. Example: rows 0 and
// 2 ticked with the selector on its second entry gives applyStrategy(1, {0, 2}).
void CAdminDlg::applyStrategy() {
  if (!m_console) return;
  std::optional<std::size_t> choice;
  if (m_selector->currentIndex() >= 0) choice = static_cast<std::size_t>(m_selector->currentIndex());
  std::vector<std::size_t> ticked;
  for (int r = 0; r < m_customers->rowCount(); ++r) {
    if (auto* item = m_customers->item(r, 0); item && item->checkState() == Qt::Checked) {
      ticked.push_back(static_cast<std::size_t>(r));
    }
  }
  m_console->applyStrategy(choice, ticked);
}

// The unlock dialog is shown only when starting, and only if a locked callback is set and reports
// true; stopping never asks. If the dialog is not accepted, the console is left untouched.
void CAdminDlg::toggleRunning() {
  if (!m_console) return;
  if (!m_console->running() && m_recovery.locked && m_recovery.locked()) {
    // A missing refusal reason becomes an empty string for the dialog.
    auto reason = m_console->startRefusal();
    LedgerUnlockDialog dialog(reason.value_or(std::string()),
                              {m_recovery.unlock, m_recovery.renew,
                               [this](const QString& question) { return askOkCancelBox(this, question); }},
                              this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  m_console->toggleRunning();
}

void CAdminDlg::showMessage(const std::string& text) {
  // The text is converted now and captured by value, so the caller's string need not outlive the
  // call. The box is parented to this window when it is visible, otherwise to its parent widget.
  runOnThreadOf(this, [this, t = fromUtf8(text)] { showOkBox(isVisible() ? this : parentWidget(), t); });
}

// While running, the strategy management and apply buttons are disabled, and the run button offers
// the opposite action.
void CAdminDlg::showRunning(bool running) {
  m_runLabel->setText(running ? tr("正在运行") : tr("未运行"));
  m_run->setText(running ? tr("停止运行") : tr("开始运行"));
  m_manage->setEnabled(!running);
  m_apply->setEnabled(!running);
}

// With keepTicks, ticks are remembered by row position, not by account. Example: three old rows
// with row 1 ticked and five new bindings leave row 1 ticked and rows 3 and 4 unticked. Without
// keepTicks every row starts unticked.
void CAdminDlg::showCustomers(const std::vector<store::CustomerBinding>& bindings, bool keepTicks) {
  std::vector<bool> ticks;
  if (keepTicks) {
    for (int r = 0; r < m_customers->rowCount(); ++r) {
      auto* item = m_customers->item(r, 0);
      ticks.push_back(item && item->checkState() == Qt::Checked);
    }
  }
  // Shrinks or grows the table; setItem below replaces any item already in a cell.
  m_customers->setRowCount(static_cast<int>(bindings.size()));
  for (int r = 0; r < static_cast<int>(bindings.size()); ++r) {
    const auto& b = bindings[static_cast<std::size_t>(r)];
    auto* account = new QTableWidgetItem(fromUtf8(b.userId));
    account->setFlags(account->flags() | Qt::ItemIsUserCheckable);
    bool ticked = static_cast<std::size_t>(r) < ticks.size() && ticks[static_cast<std::size_t>(r)];
    account->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // The strategy id is kept as an int under Qt::UserRole; std::atoi gives 0 for text that does
    // not start with a number.
    account->setData(Qt::UserRole, std::atoi(b.strategyId.c_str()));
    m_customers->setItem(r, 0, account);
    m_customers->setItem(r, 1, new QTableWidgetItem(fromUtf8(b.userName)));
    m_customers->setItem(r, 2, new QTableWidgetItem(fromUtf8(b.strategyName)));
  }
}

// Each choice's id is stored as item data. The first choice is selected, or none (-1) when the
// list is empty, in which case applyStrategy passes no choice.
void CAdminDlg::showStrategyChoices(const std::vector<replenish::StrategyChoice>& choices) {
  m_selector->clear();
  for (const auto& choice : choices) m_selector->addItem(fromUtf8(choice.name), choice.id);
  m_selector->setCurrentIndex(choices.empty() ? -1 : 0);
}

// The changed count is not used: every line is rewritten on each call. Updates are switched off
// while filling, so the table repaints once rather than once per cell. Columns past a line's cell
// count keep whatever they held before.
void CAdminDlg::showOrders(const std::vector<replenish::ConsoleOrderLine>& lines, std::size_t) {
  m_orders->setUpdatesEnabled(false);
  m_orders->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const auto& line = lines[static_cast<std::size_t>(r)];
    for (int c = 0; c < static_cast<int>(line.cells.size()); ++c) {
      auto* item = tableCell(m_orders, r, c);
      item->setText(fromUtf8(line.cells[static_cast<std::size_t>(c)]));
      // Column 4 takes the side colour and column 8 the status colour; every other cell is Black,
      // which cellColour draws in the normal text colour.
      replenish::CellColour colour = c == 4   ? line.sideColour
                                     : c == 8 ? line.statusColour
                                              : replenish::CellColour::Black;
      item->setForeground(cellColour(colour));
    }
  }
  m_orders->setUpdatesEnabled(true);
}

// The same dialog is shown each time; raise and activateWindow bring it to the front if it is
// already open.
void CAdminDlg::showHistory() {
  m_historyDialog->show();
  m_historyDialog->raise();
  m_historyDialog->activateWindow();
}

std::optional<std::vector<store::StrategyRow>> CAdminDlg::editStrategies(
    const std::vector<store::StrategyRow>& strategies) {
  // Board names are fetched fresh on each call, and the list is empty when no provider was given.
  // The editor runs modally, and a cancelled edit yields std::nullopt.
  CEditStrategy editor(strategies, m_boardNames ? m_boardNames() : std::vector<std::string>{}, this, m_maxMultiple);
  if (editor.exec() != QDialog::Accepted) return std::nullopt;
  return editor.strategies();
}

}  // namespace velmora::ui
