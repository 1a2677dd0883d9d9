/*
 * Implements a frame window whose parts are created lazily on calls from the core: menu bar,
 * button bar, caption tabs, status bar and trading panel host. Each create call returns early when
 * its part already exists. Each then calls layoutChildren, which stacks the parts top to bottom
 * around an adjustable split between the upper and lower areas. runModal runs a nested event loop.
 * endModal, requestLogout and closeEvent exit that loop, and m_loop being non-null marks it as
 * running. Resize and close go to the IMainViewEvents object when one is set.
 */
#include "gui/windows/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>

#include "client/store/order_databases.h"
#include "gui/components/login/login_window.h"
#include "gui/components/ribbona/button_bar.h"
#include "gui/components/trading_panel/query_pages.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/caption_button.h"
#include "gui/controls/core_text.h"
#include "gui/controls/menu_bar.h"
#include "gui/controls/message_box.h"
#include "gui/controls/pane_status_bar.h"
#include "gui/controls/theme.h"
#include "gui/windows/about_dialog.h"
#include "gui/windows/connection_status_dialog.h"
#include "gui/windows/search_order_dlg.h"
#include "gui/windows/trade_dlg.h"
#include "gui/windows/window_shortcuts.h"
#include "platform/log.h"

namespace velmora::ui {

namespace {

// Uses the explicit length, so the whole std::string converts, including any embedded zero bytes.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The upper and lower areas until the boards and the trading panel fill them.
class Area final : public QWidget {
 public:
  // paintEvent fills the whole rectangle, so the opaque attribute lets Qt skip erasing the
  // background first.
  Area(QColor background, QWidget* parent) : QWidget(parent), m_background(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    // A one-pixel grid line along the top edge separates the area from whatever sits above it.
    p.setPen(theme::kGrid);
    p.drawLine(0, 0, width(), 0);
  }

 private:
  QColor m_background;
};

}  // namespace

// Only the identifiers listed map to a specific shape. Any other value, including zero or a
// negative one, gives the arrow.
Qt::CursorShape cursorShapeForSystemId(int id) {
  switch (id) {
    case 32513:
      return Qt::IBeamCursor;
    case 32514:
      return Qt::WaitCursor;
    case 32515:
      return Qt::CrossCursor;
    case 32516:
      return Qt::UpArrowCursor;
    case 32642:
      return Qt::SizeFDiagCursor;
    case 32643:
      return Qt::SizeBDiagCursor;
    case 32644:
      return Qt::SizeHorCursor;
    case 32645:
      return Qt::SizeVerCursor;
    case 32646:
      return Qt::SizeAllCursor;
    case 32648:
      return Qt::ForbiddenCursor;
    case 32649:
      return Qt::PointingHandCursor;
    case 32650:
      return Qt::BusyCursor;
    case 32651:
      return Qt::WhatsThisCursor;
    default:
      return Qt::ArrowCursor;
  }
}

MainWindow::MainWindow(platform::Hub& hub, QWidget* parent)
    : FrameWindow(parent), m_hub(hub), m_upper(new Area(theme::kClient, this)), m_lower(new Area(theme::kPanel, this)) {
  setObjectName("mainWindow");
  m_upper->setObjectName("upperArea");
  m_lower->setObjectName("lowerArea");
  // This is only a starting size; showWindowMaximized later restores the remembered geometry or
  // maximises.
  resize(1280, 800);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::boxParent() {
  // While the window is hidden, for example before the first show or after endModal, boxes get no
  // parent instead of being tied to an invisible window.
  return isVisible() ? this : nullptr;
}

void MainWindow::showMessage(const std::string& text) {
  // The text is logged before the box is handed over, so it is recorded even if the box appears
  // later.
  platform::log::warn("box: " + text);
  // The text is converted here and captured by value, so the lambda does not depend on the
  // caller's string.
  runOnThreadOf(this, [this, t = fromUtf8(text)] { showOkBox(boxParent(), t); });
}

bool MainWindow::askOkCancel(const std::string& text) {
  bool ok = false;
  // The lambda captures ok by reference. Because ok starts false, any answer other than OK returns
  // false.
  runOnThreadOf(this, [&] { ok = askOkCancelBox(boxParent(), fromUtf8(text)); });
  return ok;
}

void MainWindow::setWindowText(const std::string& text) {
  setWindowTitle(coreText(text));
}

void MainWindow::createMenuBar() {
  if (m_menuBar) return;
  m_menuBar = new LightMenuBar(this);
  m_menuBar->setObjectName("menuBar");
  QMenu* system = m_menuBar->addMenu(tr("系统"));
  // The dialog receives the current report source each time the item is chosen.
  system->addAction(tr("连接状态"), this, [this] {
    ConnectionStatusDialog dialog(m_connectionReport, this);
    dialog.exec();
  });
  QAction* logout = system->addAction(tr("注销"), this, [this] { requestLogout(); });
  logout->setObjectName("logoutAction");
  system->addAction(tr("退出"), this, [this] { close(); });
  QMenu* reports = m_menuBar->addMenu(tr("报表"));
  reports->addAction(tr("历史委托"), this, [this] { openOrderHistoryTab(); });
  reports->addAction(tr("历史订单查询"), this, [this] { openOrderHistory(); });
  QMenu* help = m_menuBar->addMenu(tr("帮助"));
  help->addAction(tr("快捷键"), this, [this] { openShortcuts(); });
  help->addAction(tr("使用指南"), this, [this] {
    UserGuideDialog dialog(this);
    dialog.exec();
  });
  QMenu* about = m_menuBar->addMenu(tr("关于"));
  about->addAction(tr("关于 Velmora(&A)..."), this, [this] {
    AboutDialog dialog(this);
    dialog.exec();
  });
  m_menuBar->show();
  // Relayout moves everything below down by the menu bar's height.
  layoutChildren();
}

void MainWindow::requestLogout() {
  // Without a running runModal loop there is nothing to end, so no question is asked.
  if (!m_loop) return;  // not logged in
  if (!askOkCancelBox(this, tr("确定要注销并回到登录窗口吗？"))) return;
  // endModal hides the window and makes runModal return kModalLogout.
  endModal(shell::kModalLogout);
}

void MainWindow::setShortcutTable(std::vector<shell::HotkeyBinding> bindings, QString settingsFile) {
  m_shortcuts = std::move(bindings);
  m_shortcutFile = std::move(settingsFile);
}

void MainWindow::openShortcuts() {
  // Until setShortcutTable supplies a file, a placeholder path is shown instead.
  ShortcutsDialog dialog(m_shortcuts, m_shortcutFile.isEmpty() ? tr("usr/<用户>/shortcuts.ini") : m_shortcutFile, this);
  dialog.exec();
}

void MainWindow::openOrderHistoryTab() {
  if (!m_tradeDlg) {
    showOkBox(this, tr("登录后才能查询历史委托。"));
    return;
  }
  // A hidden panel is docked first so the tab switch is visible. A floating panel is left where it
  // is.
  if (m_tradeDlg->state() == CTradeDlg::Hidden) m_tradeDlg->showDocked();
  components::TradingPanel& panel = m_tradeDlg->panelWidget();
  panel.tabs().setCurrentWidget(&panel.historyPage());
}

void MainWindow::openOrderHistory() {
  // A missing and an unopened set of databases produce the same message.
  if (!m_orderDatabases || !m_orderDatabases->isOpen()) {
    showOkBox(this, tr("登录后才能查询历史订单。"));
    return;
  }
  CSearchOrderDlg dialog(m_orderDatabases->orders(), this);
  dialog.setPriceDecimals(m_priceDecimals);
  dialog.exec();
}

void MainWindow::createButtonBar(std::span<const platform::Msg> messages) {
  if (m_buttonBar) return;
  m_buttonBar = components::dll_ShowRibbona(m_hub);
  components::dll_SetRibbonaParent(m_buttonBar, this);
  // Each message is registered under its position. With three messages, indices 0, 1 and 2 map to
  // messages[0..2], and setButtonChecked uses the same numbering.
  for (std::size_t i = 0; i < messages.size(); ++i) {
    components::dll_RibbonaRegistMsgID(m_buttonBar, static_cast<int>(i), platform::toInt(messages[i]));
  }
  layoutChildren();
}

void MainWindow::setButtonChecked(int index, bool checked) {
  components::dll_SetButtonChecked(m_buttonBar, index, checked);
}

std::shared_ptr<gateway::ILogin> MainWindow::createLoginWindow(const std::string& userName, bool live) {
  components::SetPaintmgr();
  auto window = components::CreatLoginWnd(userName, "");
  // A live session gives trading mode 1; anything else gives 0.
  window->setTradingMode(live ? 1 : 0);
  return window;
}

void MainWindow::showLoginWindow(gateway::ILogin& login, const std::string& caption, std::function<void()> shown) {
  // The callback is adapted to the ILogin& signature, and an empty shown callback is skipped.
  components::ShowLoginWnd(login, this, caption, [shown = std::move(shown)](gateway::ILogin&) {
    if (shown) shown();
  });
}

void MainWindow::buildFrame(bool consoleTab) {
  // Tab 0 being set marks the whole frame as already built.
  if (m_tabs[0]) return;
  m_tabs[0] = addCaptionTab(tr("  交易"));
  m_tabs[1] = addCaptionTab(tr("  补单"));
  m_tabs[0]->setToolTip(tr("显示交易面板"));
  m_tabs[1]->setToolTip(tr("显示或隐藏补单系统"));
  // A customer has no console: the tab would only say its servers are missing.
  m_tabs[1]->setVisible(consoleTab);
  m_tabs[0]->setChecked(true);
  connect(m_tabs[0], &QAbstractButton::clicked, this, [this] {
    // Re-checking on every click keeps tab 0 from being toggled off. Tab 1's checked state is left
    // to the core.
    m_tabs[0]->setChecked(true);
    if (m_events) m_events->onCaptionTab(0);
  });
  connect(m_tabs[1], &QAbstractButton::clicked, this, [this] {
    if (m_events) m_events->onCaptionTab(1);
  });
}

CTradeDlg& MainWindow::createTradeDlg(desk::ITradePanelHost* host) {
  if (!m_tradeDlg) {
    m_tradeDlg = new CTradeDlg(*this, host);
    // Any change of docked, hidden or floating state decides whether the lower area holds the
    // panel, so the layout is recomputed.
    connect(m_tradeDlg, &CTradeDlg::stateChanged, this, [this] { layoutChildren(); });
    m_tradeDlg->show();
    layoutChildren();
  }
  return *m_tradeDlg;
}

CaptionButton* MainWindow::captionTab(int index) const {
  // Any index other than 0 or 1 yields nullptr.
  return index == 0 || index == 1 ? m_tabs[index] : nullptr;
}

void MainWindow::createStatusBar(int paneCount) {
  if (m_statusBar) return;
  m_statusBar = new PaneStatusBar(paneCount, this);
  m_statusBar->setObjectName("statusBar");
  m_statusBar->setPaneText(0, tr("欢迎使用 Velmora"));
  m_statusBar->show();
  layoutChildren();
}

void MainWindow::setStatusText(int pane, const std::string& text) {
  // Before createStatusBar the text is dropped.
  if (m_statusBar) m_statusBar->setPaneText(pane, coreText(text));
}

void MainWindow::showWindowMaximized() {
  // The remembered geometry is used only when it is non-empty and restoreGeometry accepts it.
  // Otherwise the window maximises.
  if (!m_rememberedGeometry.isEmpty() && restoreGeometry(m_rememberedGeometry)) {
    show();
    return;
  }
  QWidget::showMaximized();
}

void MainWindow::setUpperWidget(QWidget* widget) {
  m_upperWidget = widget;
  // The widget is reparented into the upper area. m_upperWidget is a QPointer, so layoutChildren
  // skips it once it has been deleted.
  widget->setParent(m_upper);
  widget->setGeometry(m_upper->rect());
  widget->show();
}

int MainWindow::clientHeight() const {
  return clientRect().height();
}

void MainWindow::layoutAreas(int split) {
  // The split is an offset from the client top; layoutChildren clamps it.
  m_split = split;
  layoutChildren();
}

void MainWindow::setSystemCursor(int id) {
  setCursor(cursorShapeForSystemId(id));
}

int MainWindow::runModal() {
  // The loop lives on this stack frame. m_loop points at it only while exec runs and is reset
  // afterwards, so no dangling pointer remains for endModal or closeEvent.
  QEventLoop loop;
  m_loop = &loop;
  int result = loop.exec();
  m_loop = nullptr;
  return result;
}

void MainWindow::endModal(int result) {
  // The window is hidden first, so it is already gone when runModal returns.
  hide();
  if (m_loop) m_loop->exit(result);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The core may veto the close. If it agrees, a running modal loop ends with 0.
  if (m_events && !m_events->onCloseRequested()) {
    event->ignore();
    return;
  }
  event->accept();
  if (m_loop) m_loop->exit(0);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  FrameWindow::resizeEvent(event);
  // With a core present, it chooses the split and calls back through layoutAreas. Without one, the
  // current split is laid out directly.
  if (m_events) {
    m_events->onClientResized(clientHeight());
  } else {
    layoutChildren();
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // The router, for example the contract search, sees keys before the window does.
  if (m_keyRouter && m_keyRouter(event)) {
    event->accept();
    return;
  }
  // Enter and Escape never close the main window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  FrameWindow::keyPressEvent(event);
}

void MainWindow::layoutChildren() {
  QRect c = clientRect();
  int y = c.top();
  if (m_menuBar) {
    m_menuBar->setGeometry(c.left(), y, c.width(), LightMenuBar::kHeight);
    y += LightMenuBar::kHeight;
  }
  if (m_buttonBar) {
    m_buttonBar->setGeometry(c.left(), y, c.width(), components::ButtonBar::kHeight);
    y += components::ButtonBar::kHeight;
  }
  int bottom = c.top() + c.height();
  if (m_statusBar) {
    bottom -= PaneStatusBar::kHeight;
    m_statusBar->setGeometry(c.left(), bottom, c.width(), PaneStatusBar::kHeight);
  }
  // A hidden or floating trading panel leaves its place to the upper area.
  const bool panelAway = m_tradeDlg && m_tradeDlg->state() != CTradeDlg::Docked;
  // std::max(y, bottom) keeps the clamp bounds ordered when the window is too short. Example: bars
  // ending at y=60 and bottom=770 keep m_split=100 at 100, clamp 900 to 770 and clamp 20 to 60.
  // When the panel is away, split is bottom, so the upper area takes all the height.
  int split = panelAway ? std::max(y, bottom) : std::clamp(c.top() + m_split, y, std::max(y, bottom));
  m_upper->setGeometry(c.left(), y, c.width(), split - y);
  // std::max(0, …) keeps the lower height from going negative when split passes bottom.
  m_lower->setGeometry(c.left(), split, c.width(), std::max(0, bottom - split));
  if (m_upperWidget) m_upperWidget->setGeometry(m_upper->rect());
  if (m_tradeDlg && !panelAway) {
    m_tradeDlg->setGeometry(m_lower->geometry());
    // The panel is raised so it stays above the lower area it covers.
    m_tradeDlg->raise();
  }
}

}  // namespace velmora::ui
