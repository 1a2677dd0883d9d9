#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QPointer>
#include <functional>

#include "client/deploy/connection_report.h"
#include "client/shell/hotkeys.h"
#include "client/shell/i_main_view.h"
#include "gui/controls/frame_window.h"

namespace velmora::platform {
class Hub;
}
namespace velmora::components {
class ButtonBar;
}
namespace velmora::desk {
class ITradePanelHost;
}
namespace velmora::store {
class OrderDatabases;
}

namespace velmora::ui {

class LightMenuBar;
class PaneStatusBar;
class CaptionButton;
class CTradeDlg;

// The main window: our own frame, the menu bar, the button bar, the upper
// (boards, charts) and lower (trading panel) areas and the status bar. A
// thin view: every decision is made by its core (IMainViewEvents). GUI
// thread, except showMessage.
class MainWindow final : public FrameWindow, public shell::IMainView {
  Q_OBJECT
 public:
  explicit MainWindow(platform::Hub& hub, QWidget* parent = nullptr);
  ~MainWindow() override;

  void setEvents(shell::IMainViewEvents* events) { m_events = events; }
  // The account's order databases, for "报表" > "历史订单查询"; they open
  // after the login and must outlive the window's use of them.
  void setOrderDatabases(store::OrderDatabases* databases) { m_orderDatabases = databases; }
  void openOrderHistory();
  // The contract's price decimals by code, for the history's prices as drawn.
  void setPriceDecimals(std::function<int(const std::string& code)> decimals) { m_priceDecimals = std::move(decimals); }
  // What the "连接状态" item of the "系统" menu shows.
  void setConnectionReportSource(std::function<deploy::ConnectionReport()> source) {
    m_connectionReport = std::move(source);
  }

  // What 帮助 > 快捷键 shows: the user's table once loaded (the defaults before).
  void setShortcutTable(std::vector<shell::HotkeyBinding> bindings, QString settingsFile);
  void openShortcuts();
  // 系统 > 注销: after a question, ends the window's loop with kModalLogout.
  void requestLogout();
  // 报表 > 历史委托: the trading panel's 交易历史.
  void openOrderHistoryTab();

  // IMainView
  void showMessage(const std::string& text) override;
  void setWindowText(const std::string& text) override;
  void createMenuBar() override;
  void createButtonBar(std::span<const platform::Msg> messages) override;
  void setButtonChecked(int index, bool checked) override;
  std::shared_ptr<gateway::ILogin> createLoginWindow(const std::string& userName, bool live) override;
  void showLoginWindow(gateway::ILogin& login, const std::string& caption, std::function<void()> shown) override;
  void buildFrame(bool consoleTab) override;
  void createStatusBar(int paneCount) override;
  void setStatusText(int pane, const std::string& text) override;
  void showWindowMaximized() override;
  int clientHeight() const override;
  void layoutAreas(int split) override;
  void setSystemCursor(int id) override;
  bool askOkCancel(const std::string& text) override;
  int runModal() override;
  void endModal(int result) override;

  // The quote board: fills the upper area.
  void setUpperWidget(QWidget* widget);
  // Keys the window receives go here first (the search window opens on a
  // letter or digit); true when taken.
  void setKeyRouter(std::function<bool(QKeyEvent*)> router) { m_keyRouter = std::move(router); }
  // The geometry the window had last time; showWindowMaximized() restores it
  // instead of maximising.
  void setRememberedGeometry(const QByteArray& geometry) { m_rememberedGeometry = geometry; }
  // The trading panel's host, docked in the lower area; created once.
  CTradeDlg& createTradeDlg(desk::ITradePanelHost* host);
  CTradeDlg* tradeDlg() const { return m_tradeDlg; }

  LightMenuBar* menuBarWidget() const { return m_menuBar; }
  components::ButtonBar* buttonBar() const { return m_buttonBar; }
  PaneStatusBar* statusBar() const { return m_statusBar; }
  QWidget* upperArea() const { return m_upper; }
  QWidget* lowerArea() const { return m_lower; }
  CaptionButton* captionTab(int index) const;
  int split() const { return m_split; }
  bool isInModalLoop() const { return m_loop != nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void layoutChildren();
  QWidget* boxParent();

  platform::Hub& m_hub;
  shell::IMainViewEvents* m_events = nullptr;
  store::OrderDatabases* m_orderDatabases = nullptr;
  LightMenuBar* m_menuBar = nullptr;
  components::ButtonBar* m_buttonBar = nullptr;
  PaneStatusBar* m_statusBar = nullptr;
  QWidget* m_upper = nullptr;
  QWidget* m_lower = nullptr;
  CaptionButton* m_tabs[2] = {nullptr, nullptr};
  CTradeDlg* m_tradeDlg = nullptr;
  int m_split = 100;
  QEventLoop* m_loop = nullptr;
  QPointer<QWidget> m_upperWidget;
  std::function<bool(QKeyEvent*)> m_keyRouter;
  QByteArray m_rememberedGeometry;
  std::function<deploy::ConnectionReport()> m_connectionReport;
  std::function<int(const std::string&)> m_priceDecimals;
  std::vector<shell::HotkeyBinding> m_shortcuts = shell::defaultHotkeys();
  QString m_shortcutFile;
};

// A system cursor by its classic identifier; the arrow for unknown ones.
Qt::CursorShape cursorShapeForSystemId(int id);

}  // namespace velmora::ui
