/*
 * Runs the whole headless client in one call. It parses the options and reads the password, then
 * builds the dialog, connection service, desk, copy, quote, chart, board, clock and console
 * objects, all joined through one hub on a plain loop dispatcher, and runs the login. After a
 * successful login, a reader thread takes commands from `in` and posts each one onto the loop. It
 * waits for each result before it reads the next line, while a hub tap prints every message as
 * JSON lines. Output and error lines each pass through their own mutex, because the loop, the
 * reader and worker callbacks all print.
 */
#include "apps/velmora-cli/cli_app.h"

#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "apps/velmora-cli/cli_commands.h"
#include "apps/velmora-cli/cli_options.h"
#include "apps/velmora-cli/console_admin_view.h"
#include "apps/velmora-cli/console_board.h"
#include "apps/velmora-cli/console_charts.h"
#include "apps/velmora-cli/console_commands.h"
#include "apps/velmora-cli/console_panel.h"
#include "apps/velmora-cli/console_view.h"
#include "apps/velmora-cli/copy_commands.h"
#include "apps/velmora-cli/json_lines.h"
#include "client/gateway/connection/connection_service.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/market/contract_store.h"
#include "client/market/quote_service_client.h"
#include "client/market/store_handlers.h"
#include "client/market/trading_calendar_client.h"
#include "client/shell/board_wiring.h"
#include "client/shell/chart_wiring.h"
#include "client/shell/clock_wiring.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/console_wiring.h"
#include "client/shell/copy_wiring.h"
#include "client/shell/deploy_wiring.h"
#include "client/shell/desk_wiring.h"
#include "client/shell/hotkeys.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/order_database_wiring.h"
#include "client/shell/quote_service_wiring.h"
#include "client/shell/store_wiring.h"
#include "client/store/order_databases.h"
#include "platform/command_line.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "platform/system_paths.h"

namespace velmora::cli {

namespace {

// Exit statuses: 2 after a failed login; 64 for bad options, an unusable install root or an
// unreadable password.
constexpr int kExitLoginFailed = 2;
constexpr int kExitUsage = 64;
// The drift monitor's refresh (timers 1 to 3 are the dialog's, 17 the console's).
constexpr int kTimerCopyDrift = 18;

// Takes the first line of stdin or of the password file. A quote-only login reads neither and
// leaves the password empty. It returns false with error set when no line can be read; the file
// warning goes to warn but does not stop the read.
bool readPassword(const CliOptions& options, std::istream& in, std::string& password, std::string& error,
                  const std::function<void(const std::string&)>& warn) {
  if (options.quoteOnly) return true;
  if (options.passwordFromStdin) {
    if (!std::getline(in, password)) {
      error = "no password on stdin";
      return false;
    }
  } else {
    if (std::string warning = passwordFileWarning(options.passwordFile); !warning.empty()) {
      warn("velmora-cli: " + warning);
    }
    std::ifstream file(options.passwordFile);
    if (!file || !std::getline(file, password)) {
      error = "cannot read the password file " + options.passwordFile;
      return false;
    }
  }
  // A trailing carriage return left by CRLF line ends is dropped, so "secret\r" becomes "secret".
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return true;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           gateway::ConnectionTimings timings) {
  std::string problem;
  // The parser reports its reason through problem; the same string then carries the root and
  // password errors below.
  auto options = parseCliOptions(args, &problem);
  if (!options) {
    err << "velmora-cli: " << problem << "\nRun with --help for more information.\n";
    return kExitUsage;
  }
  if (options->help) {
    out << cliHelpText();
    return 0;
  }
  if (options->version) {
    out << platform::command_line::versionText("velmora-cli") << "\n";
    return 0;
  }
  // Help and version have already answered, so they work without a usable install root.
  if (problem = installRootProblem(options->root); !problem.empty()) {
    err << "velmora-cli: " << problem << "\n";
    return kExitUsage;
  }
  std::string password;
  if (!readPassword(*options, in, password, problem, [&](const std::string& line) { err << line << "\n"; })) {
    err << "velmora-cli: " << problem << "\n";
    return kExitUsage;
  }

  // The login refuses empty fields even for a quote-only login, where the
  // gateway checks neither: stand-ins fill them.
  std::string user = options->user;
  if (options->quoteOnly) {
    if (user.empty()) user = "guest";
    if (password.empty()) password = "guest";
  }

  std::mutex outMutex;
  // print and log are called from the loop, the reader thread and worker callbacks. Each stream
  // has its own mutex, and endl flushes every line at once.
  auto print = [&](const std::string& line) {
    std::lock_guard lock(outMutex);
    out << line << std::endl;
  };
  std::mutex errMutex;
  auto log = [&](const std::string& line) {
    std::lock_guard lock(errMutex);
    err << line << std::endl;
  };

  market::ContractStore store;
  platform::PlainLoopDispatcher loop;
  platform::Hub hub(loop);
  gateway::ConnectionStates states;
  ConsoleView view(loop, {user, password, options->quoteOnly ? gateway::ILogin::kQuoteOnlyIndex : 0}, log);
  view.setBoxPrinter(print);
  ConsolePanel panel(print);
  desk::TradePanelHost host(hub, panel, view, states);
  int status = 0;
  store::OrderDatabases orderDatabases;
  {
    // Everything in this block refers to the dialog, service or desk. Its objects are destroyed in
    // reverse order of construction before the outer hub.close.
    shell::CKavendoDlg dialog({hub, view, shell::InstallPaths::fromRoot(options->root), states, {}, {}});
    auto& replySlots = dialog.replySlots();
    // The start-up poll empties the desk's order tables; the desk is built
    // just below, long before the first login can start the poll.
    desk::TradingDesk* deskForPoll = nullptr;
    // The poll callback does nothing while deskForPoll is still null; it reaches the desk only
    // after the assignment below.
    gateway::ConnectionService service({hub, states, replySlots, dialog.deskBusyState(), timings, [&deskForPoll] {
                                          if (deskForPoll) deskForPoll->prepareOrderTablesFromAnyThread();
                                        }});
    shell::wireConnections(dialog, service);
    shell::wireOrderDatabases(dialog, orderDatabases, platform::paths::userDataDir(),
                              [&view](const std::string& text) { view.showMessage(text); });
    market::StoreHandlers storeHandlers(hub, store);
    shell::wireStore(dialog, storeHandlers);
    desk::TradingDesk desk(shell::makeDeskContext(dialog, view, service.lookup(), states, store, host));
    shell::wireDesk(dialog, desk);
    // From here on, the poll callback empties this desk's order tables.
    deskForPoll = &desk;
    shell::wireOwnOrderHistory(desk, orderDatabases);
    // Failed and guarded copies, and drifts that stay, are alerts the
    // operator must not miss; the ledger tells from the workers' threads.
    std::mutex alertMutex;
    // The drift alert threshold is read from the Config.ini in the install's bin directory.
    replenish::CopyAlerts alerts(replenish::driftAlertAfter(dialog.paths().binDir + "Config.ini"));
    // Each copy record is printed, then passed to the alert ledger under alertMutex, because
    // copies come from worker threads and the drift timer uses the same ledger. The alert, if any,
    // is printed outside the lock.
    shell::CopyWiring copyWiring(dialog, orderDatabases, store, service.lookup(), states, desk,
                                 [&](const store::CopyRecord& r) {
                                   print(copyJson(r));
                                   std::optional<replenish::CopyAlert> alert;
                                   {
                                     std::lock_guard lock(alertMutex);
                                     alert = alerts.onCopy(r);
                                   }
                                   if (alert) print(alertJson(*alert));
                                 });
    // Engine and ledger stay null until the login succeeds; positions are read from the desk's
    // tables each time they are asked for.
    CopyCommandTarget copyTarget{nullptr, nullptr,
                                 [&desk] { return replenish::positionsByCode(desk.tables().positions()); }};
    shell::AppConfig config(dialog.paths().binDir + "Config.ini");
    market::QuoteServiceClient quotes(hub, config);
    market::TradingCalendarClient calendar(config);
    shell::wireQuoteServices(dialog, quotes);
    ConsoleCharts consoleCharts(print);
    shell::ChartWiring charts(dialog, service, storeHandlers, store, consoleCharts, {&quotes, &calendar});
    market::QuoteBoard board(store, hub);
    ConsoleBoard boardView(board, print);
    board.setView(&boardView);
    shell::BoardWiring boardWiring(dialog, storeHandlers, store, board, view);
    BoardCommandTarget boardTarget{board, store, boardView};
    // 11122 (timer 2): the board's polled set (the first rows of A股 or of
    // 我的板块 when current, and held A-shares); while it has none, what
    // "poll" last set is fetched again.
    std::vector<std::string> pollCodes;
    // Always returns 0. pollCodes, the list the "poll" command last stored, is re-sent only when
    // the board's own set is empty, the list is non-empty and the setRealtimeCodes hook is set.
    hub.on(platform::Msg::RefreshPolledQuotes, [&dialog, &board, &pollCodes](const platform::Message&) {
      if (board.updatePollingSet().empty() && !pollCodes.empty() && dialog.hooks().setRealtimeCodes) {
        dialog.hooks().setRealtimeCodes(pollCodes);
      }
      return 0;
    });
    // The server time is asked for the "clock" command; no status bar here.
    deploy::ServerClock clock(shell::serverClockDeps(hub, dialog.paths()));
    shell::wireServerClock(dialog, clock, false);
    // The usage report per start; the update check is the "update-check" command.
    shell::DeployServices deployServices = shell::makeDeployServices(dialog.paths(), &view);
    shell::wireDeployServices(dialog, deployServices);
    // The replenishment console, created after the login; its window is JSON lines.
    ConsoleAdminView consoleView(print);
    shell::ConsoleWiring consoleWiring(dialog, orderDatabases, store, service.lookup(), states,
                                       {[&consoleView]() -> replenish::IConsoleView& { return consoleView; }, {}, {}});
    gateway::CLoginProcess process;
    gateway::LoginThread loginThread(dialog.loginContext(), process);
    dialog.hooks().login = loginThread.handler();
    // A full login is limited to the one server given in the options; a quote-only login keeps the
    // dialog's own server list.
    if (!options->quoteOnly) {
      dialog.loginContext().serverList = [server = options->server](bool) { return std::vector<std::string>{server}; };
    }
    // From now on, every hub message is printed as the zero or more JSON lines that
    // messageJsonLines makes of it.
    hub.setTap([&](const platform::Message& m) {
      for (const auto& line : messageJsonLines(m)) print(line);
      return 0;
    });

    dialog.initBeforeLogin();
    // runLogin returns when the login has ended; the login thread is joined before its result and
    // status text are read.
    bool loggedIn = dialog.runLogin();
    loginThread.join();
    // With no login window in the view, the login event carries an empty text.
    std::string loginText = view.login() ? view.login()->lastStatus() : std::string();
    print(loginEventJson(dialog.loginResult().load(), loginText));
    if (!loggedIn) {
      log(loginText);
      status = kExitLoginFailed;
    } else {
      // Engine and ledger are fetched only after initAfterLogin. Either may still be null, which
      // the drift timer and the console cap below check.
      dialog.initAfterLogin();
      copyTarget.engine = copyWiring.engine();
      copyTarget.ledger = copyWiring.ledger();
      copyTarget.wiring = &copyWiring;
      consoleWiring.setCopyDispatch(copyWiring.engine());
      // The drift monitor's figures, printed when they change.
      replenish::DriftTracker drift;
      if (copyTarget.ledger != nullptr) {
        // Every 500 ms the ledger rows are compared with the desk positions. Only rows that
        // changed since the last tick are printed, and due alerts are taken under the same
        // alertMutex that the copy callback uses.
        hub.setTimer(kTimerCopyDrift, std::chrono::milliseconds(500), [&] {
          auto rows = replenish::computeDrift(copyTarget.ledger->rows(), copyTarget.positions());
          for (const auto& row : drift.changed(rows)) print(driftJson(row));
          std::vector<replenish::CopyAlert> drifting;
          {
            std::lock_guard lock(alertMutex);
            drifting = alerts.onDrift(rows, std::chrono::steady_clock::now());
          }
          for (const auto& alert : drifting) print(alertJson(alert));
        });
      }

      // Commands are read here and run on the GUI thread, one at a time.
      CommandTarget target{hub,
                           service.lookup(),
                           replySlots,
                           states,
                           &desk,
                           &host,
                           &quotes,
                           &calendar,
                           &pollCodes,
                           &charts.bridge(),
                           &boardTarget,
                           &orderDatabases,
                           &clock,
                           deployServices.updateCheck.get(),
                           [&] { return deploy::makeConnectionReport(service.manager(), clock.reading()); }};
      // The user's shortcut table; the board's F1..F7 (`key F5`) and `hotkey` run its actions.
      shell::HotkeyTargets hotkeyTargets{hub, desk};
      shell::attachChartsAndBoard(hotkeyTargets, charts.bridge(), board);
      // The shortcut table is loaded from this user's file under usrDir; the function keys are
      // registered once it is loaded.
      shell::HotkeyActions hotkeys(hotkeyTargets,
                                   shell::loadHotkeys(shell::hotkeyFilePath(dialog.paths().usrDir, user)));
      hotkeys.registerFunctionKeys();
      target.hotkeys = &hotkeys;
      ConsoleCommandTarget consoleTarget{consoleWiring.console(), &store};
      // The console's multiple is capped at the copy engine's maxMultiple only when an engine
      // exists; otherwise consoleTarget keeps its own default.
      if (copyTarget.engine != nullptr) consoleTarget.maxMultiple = copyTarget.engine->caps().maxMultiple;
      target.console = &consoleTarget;
      target.copy = &copyTarget;
      // Answers made later on worker threads are posted to the loop and printed there, so they go
      // through the same print as everything else.
      target.answerLater = [&loop, &print](std::string line) {
        loop.post([&print, line = std::move(line)] { print(line); });
      };
      // The reader never runs a command itself. It posts each non-blank line to the loop and
      // blocks on the promise until the command has run, so commands run one at a time on the GUI
      // thread and quit stops reading before the next line.
      std::thread input([&] {
        std::string line;
        while (std::getline(in, line)) {
          if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
          std::promise<bool> quit;
          // Capturing line and quit by reference holds only because the reader waits on the future
          // before the next iteration overwrites line or destroys quit.
          loop.post([&] {
            auto outcome = runCommand(line, target);
            if (!outcome.line.empty()) print(outcome.line);
            quit.set_value(outcome.quit);
          });
          if (quit.get_future().get()) break;
        }
        // After quit or at the end of input, endModal is posted so that runModal returns on the
        // main thread.
        loop.post([&] { view.endModal(0); });
      });
      // The main thread runs the loop here until the reader's posted endModal.
      view.runModal();
      input.join();
      // The timer is killed before shutdown, because its lambda uses the ledger, the local drift
      // tracker and the alerts.
      hub.killTimer(kTimerCopyDrift);
      dialog.shutdown();
    }
    // Clearing the tap stops hub messages from being printed while the block's objects are torn
    // down.
    hub.setTap(nullptr);
    // Readers still blocked in a send are released before the service joins them.
    hub.close();
  }
  // The hub is closed again once everything built in the block is gone; status is then 0 or
  // kExitLoginFailed.
  hub.close();
  return status;
}

}  // namespace velmora::cli
