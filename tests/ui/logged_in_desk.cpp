/*
 * Builds the windowed client over an in-process sandbox and logs in through the real login window.
 * logIn runs four steps in order. It starts the sandbox on kernel-chosen ports, then writes an
 * installation folder whose config and encrypted server list point at those ports. It then
 * constructs the client objects in the order their references need, and finally drives the login
 * dialog with a timer acting as the user. Everything is compiled only when the sandbox header is
 * available.
 */
#include "tests/ui/logged_in_desk.h"

#if __has_include("sandbox/sandbox.h")

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/deploy/speed_test.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/quote_service_wiring.h"
#include "client/shell/store_wiring.h"
#include "gui/windows/trade_panel_binding.h"

namespace velmora::testing {

using namespace std::chrono_literals;

namespace {

constexpr const char* kPassphrase = "kfd~toqu~zet";

components::LoginDialog* visibleLoginDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<components::LoginDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

}  // namespace

void saveScreenshot(QWidget& widget, const QString& name, int settleMs) {
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  // Passes a predicate that never holds, so only settleMs bounds the wait before the grab.
  processUntil([] { return false; }, settleMs);
  EXPECT_TRUE(widget.grab().save(folder + "/" + name));
}

LoggedInDesk::~LoggedInDesk() {
  hub.close();
  if (quotes) quotes->stopAll();
}

void LoggedInDesk::logIn(bool quoteServices, QSize windowSize, const LoginWindowLook& onLoginWindow) {
  // startBrokerage uses ASSERT in a void function, so this wrapper is what stops logIn when it
  // fails.
  ASSERT_NO_FATAL_FAILURE(startBrokerage(quoteServices));
  writeInstallation(quoteServices);
  buildClient(quoteServices);
  ASSERT_NO_FATAL_FAILURE(loginThroughTheWindow(onLoginWindow));
  window.showNormal();
  window.resize(windowSize);
}

void LoggedInDesk::startBrokerage(bool quoteServices) {
  sandbox::Options options;
  // Port 0 everywhere lets the kernel pick free ports; the chosen ones are read back through
  // brokerage.ports().
  options.gatewayPort = 0;
  options.adminPort = 0;
  options.basePort = 0;
  options.simIntervalMs = 0;
  if (quoteServices) {
    options.httpPort = 0;
    options.quoteIntervalMs = 200;
    // The same passphrase goes into Config.ini, so client and sandbox agree.
    options.servicePassphrase = kPassphrase;
  }
  std::string error;
  ASSERT_TRUE(brokerage.start(options, &error)) << error;
}

void LoggedInDesk::writeInstallation(bool quoteServices) {
  for (const char* d : {"bin", "test", "usr"}) std::filesystem::create_directories(dir.path() + "/" + d);
  std::string text = std::string("[security]\nContainerKey=") + kTestKeyHex;
  if (quoteServices) {
    std::filesystem::create_directories(dir.path() + "/data");
    std::string http = "http://127.0.0.1:" + std::to_string(brokerage.ports().http);
    text += std::string("\nServicePassphrase=") + kPassphrase +
            "\nServiceTokenType=velmora\n[testnet]\ntrue_needtest=0\nanalog_needtest=0\n"
            "[system]\nKLineSoapUrlAnalog=http://127.0.0.1:" +
            std::to_string(brokerage.ports().kline) + "/server.cgi\nAMarketListUrl=" + http +
            "/services/sharesListAll\nAmarketRealtimeUrl=" + http +
            "/services/sharesTimely\nAmarketHistoryUrl=" + http + "/services/sharesKData\nCalendarServiceUrl=" + http +
            "\n";
  } else {
    text += "\n[testnet]\ntrue_needtest=0\nanalog_needtest=0\n";
  }
  dir.write("bin/Config.ini", text);
  // The container is keyed with the same test key written under ContainerKey, so the client can
  // decrypt the server list.
  shell::EncryptedTextFile container(*platform::crypto::parseKeyHex(kTestKeyHex));
  container.writeEncryptedText(
      dir.file("bin/ServerList_analog.ini"),
      deploy::formatInstalledList({{"sb", "本地沙盒", "127.0.0.1:" + std::to_string(brokerage.ports().gateway)}}));
}

void LoggedInDesk::buildClient(bool quoteServices) {
  auto paths = shell::InstallPaths::fromRoot(dir.path());
  // Runs the speed test against the given argument and discards what it writes to err.
  auto pingwell = [](const std::string&, const std::string& argument) {
    std::ostringstream err;
    deploy::runSpeedTest(argument, err);
  };
  dlg.emplace(shell::CKavendoDlg::Deps{hub, window, paths, states, {}, pingwell});
  window.setEvents(&*dlg);
  dlg->loginContext().timing.successDelay = 10ms;
  process.emplace(10ms);
  loginThread.emplace(dlg->loginContext(), *process);
  dlg->hooks().login = loginThread->handler();
  dlg->hooks().loginAttemptRunning = [this] { return loginThread->running(); };

  connections.emplace(
      gateway::ConnectionService::Context{hub, states, dlg->replySlots(), dlg->deskBusyState(), {}, [this] {
                                            // desk is still null while assembly is not yet built,
                                            // hence the check.
                                            if (desk) desk->prepareOrderTables();
                                          }});
  shell::wireConnections(*dlg, *connections);
  storeHandlers.emplace(hub, store);
  shell::wireStore(*dlg, *storeHandlers);
  // The host is looked up through desk on each call, not now, because desk is set only a few lines
  // later.
  ui::bindTradePanel(*dlg, window, [this]() -> desk::TradePanelHost& { return desk->host(); });
  boxes.emplace(std::deque<QMessageBox::StandardButton>{});
  assembly.emplace(*dlg, window, connections->lookup(), states, store, std::function<bool(const std::string&)>{});
  desk = &*assembly;
  if (!quoteServices) return;
  // Reads the Config.ini written by writeInstallation.
  config.emplace(paths.binDir + "Config.ini");
  quotes.emplace(hub, *config);
  calendar.emplace(*config);
  shell::wireQuoteServices(*dlg, *quotes);
  chartHosts.emplace(hub, window.upperArea(), [this] { return window.buttonBar(); });
  charts.emplace(*dlg, *connections, *storeHandlers, store, *chartHosts,
                 shell::ChartWiring::Services{&*quotes, &*calendar});
  boardHost.emplace(window, *dlg, *storeHandlers, store);
}

void LoggedInDesk::loginThroughTheWindow(const LoginWindowLook& onLoginWindow) {
  bool submitted = false;
  QTimer user;
  // Fires every 10 ms until the dialog is up, has its single server and an enabled login button.
  // It then types the demo account and clicks once; submitted keeps later ticks from retyping.
  QObject::connect(&user, &QTimer::timeout, [&] {
    components::LoginDialog* d = visibleLoginDialog();
    if (d == nullptr || submitted) return;
    auto* login = d->findChild<QPushButton*>("loginButton");
    if (d->findChild<QComboBox*>("serverCombo")->count() == 1 && login->isEnabled()) {
      if (onLoginWindow) onLoginWindow(*d);
      d->findChild<QLineEdit*>("userEdit")->setText("demo");
      d->findChild<QLineEdit*>("passwordEdit")->setText("demo123");
      QTest::mouseClick(login, Qt::LeftButton);
      submitted = true;
    }
  });
  user.start(10);
  QTimer::singleShot(30000, [] {
    if (auto* d = visibleLoginDialog()) d->reject();  // never hang the suite
  });
  dlg->initBeforeLogin();
  // runLogin keeps the event loop running, which lets the timers above fire; the 30 s reject makes
  // a stuck login end as a failed assertion.
  ASSERT_TRUE(dlg->runLogin());
  user.stop();
  // Joins the login worker before the post-login setup uses its results.
  loginThread->join();
  dlg->initAfterLogin();
}

}  // namespace velmora::testing

#endif
