#pragma once

#if __has_include("sandbox/sandbox.h")

#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "client/foundation/app_config.h"
#include "client/gateway/connection/connection_service.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/market/contract_store.h"
#include "client/market/quote_service_client.h"
#include "client/market/store_handlers.h"
#include "client/market/trading_calendar_client.h"
#include "client/shell/chart_wiring.h"
#include "client/shell/desk_assembly.h"
#include "client/shell/kavendo_dlg.h"
#include "gui/components/login/login_dialog.h"
#include "gui/windows/board_host.h"
#include "gui/windows/chart_hosts.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "sandbox/sandbox.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

namespace velmora::testing {

// With VELMORA_SCREENSHOT_DIR set, saves `widget` there as `name` once it
// has had `settleMs` to draw.
void saveScreenshot(QWidget& widget, const QString& name, int settleMs);

// The windowed client logged in as the demo account over the in-process
// sandbox: the login window, the connections, the store and the desk with
// its trading panel; with quote services also the HTTP quotes, the trading
// calendar, the charts and the board. Tests drive it after logIn().
class LoggedInDesk {
 public:
  // Sees the login window once it is ready, before the demo account is typed in.
  using LoginWindowLook = std::function<void(components::LoginDialog&)>;

  LoggedInDesk() = default;
  // A failed check leaves early: the worker threads blocked in a send to this
  // thread are released before their owners join them.
  ~LoggedInDesk();
  LoggedInDesk(const LoggedInDesk&) = delete;
  LoggedInDesk& operator=(const LoggedInDesk&) = delete;

  // Starts the sandbox, writes the installation, builds the client and logs
  // in through the login window; the main window shows at `windowSize`.
  // Checks with ASSERT.
  void logIn(bool quoteServices, QSize windowSize, const LoginWindowLook& onLoginWindow = {});

  sandbox::Sandbox brokerage;
  TempDir dir;
  platform::QtDispatcher dispatcher;
  platform::Hub hub{dispatcher};
  gateway::ConnectionStates states;
  market::ContractStore store;
  ui::MainWindow window{hub};

  std::optional<shell::CKavendoDlg> dlg;
  std::optional<gateway::CLoginProcess> process;
  std::optional<gateway::LoginThread> loginThread;
  shell::DeskAssembly* desk = nullptr;
  std::optional<gateway::ConnectionService> connections;
  std::optional<market::StoreHandlers> storeHandlers;
  std::optional<MessageBoxAnswerer> boxes;
  std::optional<shell::DeskAssembly> assembly;
  // With quote services only.
  std::optional<shell::AppConfig> config;
  std::optional<market::QuoteServiceClient> quotes;
  std::optional<market::TradingCalendarClient> calendar;
  std::optional<ui::ChartHosts> chartHosts;
  std::optional<shell::ChartWiring> charts;
  std::optional<ui::BoardHost> boardHost;

 private:
  void startBrokerage(bool quoteServices);
  void writeInstallation(bool quoteServices);
  void buildClient(bool quoteServices);
  void loginThroughTheWindow(const LoginWindowLook& onLoginWindow);
};

}  // namespace velmora::testing

#endif
