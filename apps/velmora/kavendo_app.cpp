#include "apps/velmora/kavendo_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>
#include <csignal>

#include "apps/velmora/login_binding.h"
#ifdef VELMORA_TEST_HOOKS
#include "apps/velmora/crash_test_hook.h"
#endif
#include "client/deploy/crash_handler.h"
#include "client/gateway/connection/connection_service.h"
#include "client/gateway/connection_states.h"
#include "client/market/contract_store.h"
#include "client/market/quote_service_client.h"
#include "client/market/store_handlers.h"
#include "client/market/trading_calendar_client.h"
#include "client/replenish/copy_drift.h"
#include "client/shell/chart_wiring.h"
#include "client/shell/clock_wiring.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/console_wiring.h"
#include "client/shell/copy_wiring.h"
#include "client/shell/deploy_wiring.h"
#include "client/shell/desk_assembly.h"
#include "client/shell/hotkey_wiring.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/order_database_wiring.h"
#include "client/shell/quote_service_wiring.h"
#include "client/shell/store_wiring.h"
#include "client/store/order_databases.h"
#include "gui/controls/interface_language.h"
#include "gui/controls/theme.h"
#include "gui/windows/admin_dlg.h"
#include "gui/windows/board_host.h"
#include "gui/windows/chart_hosts.h"
#include "gui/windows/click_to_trade.h"
#include "gui/windows/close_position_prompt.h"
#include "gui/windows/copy_alert_notifier.h"
#include "gui/windows/copy_drift_panel.h"
#include "gui/windows/copy_ledger_panel.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_panel_binding.h"
#include "gui/windows/window_shortcuts.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/system_paths.h"

namespace velmora::app {

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  char byte = 1;
  [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the program the way a confirmed close does, so that
// the shutdown sequence runs (the terminal's Ctrl-C under ./run). The request
// holds until the program ends: a box or window opened after the signal (the
// login window after a start-up box, the main window after a login) is closed
// as well.
class TerminationSignals {
 public:
  explicit TerminationSignals(ui::MainWindow& window) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    m_closer.setInterval(100);
    QObject::connect(&m_closer, &QTimer::timeout, [&window] { closeEverything(window); });
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this, &window] {
      char buffer[16];
      while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
      }
      closeEverything(window);
      m_closer.start();
    });
  }
  ~TerminationSignals() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
  }

 private:
  static void closeEverything(ui::MainWindow& window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    }
    window.endModal(0);
  }

  std::unique_ptr<QSocketNotifier> m_notifier;
  QTimer m_closer;
};

}  // namespace

void startCrashHandler(const shell::InstallPaths&) {
  deploy::CCrashHandler::setProcessExceptionHandlers(deploy::crashDumpFallbackDir());
}

int CKavendoApp::run(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setOrganizationName(QStringLiteral("Dunmere"));
  // The windows are run modally, one after the other: the end of the login
  // window must not end the program's loops.
  QApplication::setQuitOnLastWindowClosed(false);
  ui::theme::installFonts();

  m_paths = shell::InstallPaths::forRunningProgram();
  // The interface's language, before any window is built: the login window's
  // choice, else the locale.
  const QString languageFile = QString::fromStdString(m_paths.usrDir) + QStringLiteral("interface.ini");
  ui::language::setSettingsFile(languageFile);
  ui::language::install(ui::language::chosen(languageFile));
  startCrashHandler(m_paths);
#ifdef VELMORA_TEST_HOOKS
  crashIfAsked(argc, argv);
#endif

  // One store for the life of the process, before the main window.
  market::ContractStore store;
  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  gateway::ConnectionStates states;
  ui::MainWindow window(hub);
  TerminationSignals termination(window);
  store::OrderDatabases orderDatabases;
  window.setOrderDatabases(&orderDatabases);
  auto priceDecimals = [&store](const std::string& code) { return store.marketRulesForCode(code).precision; };
  window.setPriceDecimals(priceDecimals);
  {
    shell::CKavendoDlg dialog(shell::CKavendoDlg::Deps{hub, window, m_paths, states, {}, {}});
    shell::DeskAssembly* deskForPoll = nullptr;
    gateway::ConnectionService connections(
        {hub, states, dialog.replySlots(), dialog.deskBusyState(), {}, [&deskForPoll] {
           if (deskForPoll) deskForPoll->prepareOrderTables();
         }});
    shell::wireConnections(dialog, connections);
    shell::wireOrderDatabases(dialog, orderDatabases, platform::paths::userDataDir(),
                              [&window](const std::string& text) { window.showMessage(text); });
    market::StoreHandlers storeHandlers(hub, store);
    shell::wireStore(dialog, storeHandlers);
    // The panel's Qt host attaches itself to the desk's panel host after the login;
    // the caption tab "  交易" brings a hidden or floating panel back.
    ui::bindTradePanel(dialog, window, [&deskForPoll]() -> desk::TradePanelHost& { return deskForPoll->host(); });
    // The windowed client asks before 全部平仓 and 全部撤单 (when the settings say so).
    shell::DeskAssembly desk(dialog, window, connections.lookup(), states, store,
                             [&window](const std::string& question) { return window.askOkCancel(question); });
    deskForPoll = &desk;
    shell::wireOwnOrderHistory(desk.desk(), orderDatabases);
    desk.setAskClose([&window](const desk::ClosePrompt& prompt) { return ui::askClosePosition(&window, prompt); });
    // The copy engine, built once the account's databases are open.
    shell::CopyWiring copies(dialog, orderDatabases, store, connections.lookup(), states, desk.desk());
    market::QuoteServiceClient quotes(hub, shell::AppConfig(m_paths.binDir + "Config.ini"));
    market::TradingCalendarClient calendar(shell::AppConfig(m_paths.binDir + "Config.ini"));
    shell::wireQuoteServices(dialog, quotes);
    ui::ChartHosts chartHosts(hub, window.upperArea(), [&window] { return window.buttonBar(); });
    shell::ChartWiring charts(dialog, connections, storeHandlers, store, chartHosts, {&quotes, &calendar});
    ui::BoardHost boardHost(window, dialog, storeHandlers, store);
    chartHosts.setSearchKeys([&boardHost](const QKeyEvent* key) { return boardHost.search().handleKey(key); });
    // The user's shortcut table (after the login) and click-to-trade on the ladders.
    const desk::DeskSettings& deskSettings = desk.desk().context().settings;
    shell::HotkeyTargets hotkeyTargets{hub, desk.desk()};
    shell::attachChartsAndBoard(hotkeyTargets, charts.bridge(), boardHost.board());
    hotkeyTargets.focusTicket = [&window] { ui::focusTicket(window); };
    hotkeyTargets.ticketQuantity = [&window] { return ui::ticketQuantity(window); };
    shell::HotkeyWiring hotkeys(dialog, hotkeyTargets, [&](shell::HotkeyActions& actions) {
      const std::string file = shell::hotkeyFilePath(m_paths.usrDir, ui::loggedInUserName());
      ui::bindWindowShortcuts(window, actions, QString::fromStdString(file));
      ui::setClickOrderConfirmation(window, deskSettings.confirmClickOrder);
    });
    ui::bindClickToTrade(chartHosts, window, [&deskSettings] { return deskSettings.confirmClickOrder; });
    deploy::ServerClock clock(shell::serverClockDeps(hub, m_paths));
    shell::wireServerClock(dialog, clock, true);
    shell::DeployServices deployServices = shell::makeDeployServices(m_paths, &window);
    shell::wireDeployServices(dialog, deployServices);
    window.setConnectionReportSource(
        [&] { return deploy::makeConnectionReport(connections.manager(), clock.reading()); });
    // The replenishment console: made hidden after the login, toggled by "  补单".
    std::unique_ptr<ui::CAdminDlg> adminDlg;
    shell::ConsoleWiring consoleWiring(
        dialog, orderDatabases, store, connections.lookup(), states,
        {[&]() -> replenish::IConsoleView& {
           adminDlg = std::make_unique<ui::CAdminDlg>(
               orderDatabases.orders(), [&store] { return store.boardNames(); }, &window);
           adminDlg->setPriceDecimals(priceDecimals);
           auto positions = [&desk] { return replenish::positionsByCode(desk.desk().tables().positions()); };
           replenish::CopyLedgerNames names{
               [&store](const std::string& code) { return store.marketRulesForCode(code).precision; },
               [&consoleWiring](int id) {
                 if (auto* console = consoleWiring.console()) {
                   for (const auto& s : console->strategies()) {
                     if (s.id == id) return s.name;
                   }
                 }
                 return std::string();
               }};
           auto* ledgerPanel = new ui::CopyLedgerPanel(copies.ledger(), names, orderDatabases.orders());
           adminDlg->addPanel(ledgerPanel, QCoreApplication::translate("CKavendoApp", "复制记录"));
           adminDlg->addPanel(new ui::CopyDriftPanel(copies.ledger(), copies.engine(), positions),
                              QCoreApplication::translate("CKavendoApp", "持仓偏差"));
           // Failed or guarded copies and lasting drifts: desktop notices and a count in the titles.
           new ui::CopyAlertNotifier(copies.ledger(), positions,
                                     replenish::driftAlertAfter(m_paths.binDir + "Config.ini"), adminDlg->tabs(),
                                     adminDlg->tabs()->indexOf(ledgerPanel), adminDlg.get());
           return *adminDlg;
         },
         [&adminDlg] {
           if (adminDlg->isVisible()) {
             adminDlg->hide();
           } else {
             adminDlg->show();
             adminDlg->raise();
             adminDlg->activateWindow();
           }
         },
         [&adminDlg, &copies](replenish::ReplenishConsole& console) {
           adminDlg->setConsole(&console);
           if (copies.engine() != nullptr) adminDlg->setMaxMultiple(copies.engine()->caps().maxMultiple);
           adminDlg->setLedgerRecovery({[&copies] { return copies.ledgerLocked(); },
                                        [&copies](const std::string& old) { return copies.unlockLedger(old); },
                                        [&copies] { return copies.renewLedger(); }});
         }});
    // The engine exists once the databases opened, before the console.
    copies.onStarted([&consoleWiring](replenish::CopyEngine& engine) { consoleWiring.setCopyDispatch(&engine); });
    window.setEvents(&dialog);
    {
      LoginBinding login(dialog);
      m_loggedOut = dialog.run() == shell::kModalLogout;
    }
    window.setEvents(nullptr);
    window.setOrderDatabases(nullptr);
    window.setConnectionReportSource(nullptr);
    window.setPriceDecimals(nullptr);
    // Readers still blocked in a send are released before the connections go.
    hub.close();
  }
  hub.close();
  return 0;
}

}  // namespace velmora::app
