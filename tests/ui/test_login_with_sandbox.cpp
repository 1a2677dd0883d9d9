// The login window, the server lists, the speed test and the login thread
// together against the sandbox's login gateway.
#include <gtest/gtest.h>

#if __has_include("sandbox/sandbox.h")

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/deploy/speed_test.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/foundation/usr_config.h"
#include "client/gateway/connection/connection_service.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/market/contract_store.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/desk_assembly.h"
#include "client/shell/kavendo_dlg.h"
#include "gui/components/login/login_dialog.h"
#include "gui/controls/pane_status_bar.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "sandbox/sandbox.h"
#include "tests/support/desk_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// runLogin creates and shows the dialog itself, so it is found among the top-level widgets; null
// before it appears and after it closes, which makes the polling timers simply wait.
components::LoginDialog* visibleLoginDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<components::LoginDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

// The sandbox, an install folder whose lists and quote-only entry point at
// it, and the main window with its login thread, as the program wires them.
struct SandboxLogin {
  sandbox::Sandbox brokerage;
  int gateway = 0;
  velmora::testing::TempDir dir;
  // Built from the same key hex that Config.ini names, so the list written below is one the
  // program can decrypt.
  shell::EncryptedTextFile container{*platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex)};
  platform::QtDispatcher dispatcher;
  // Members are built in declaration order: the hub needs the dispatcher and the window needs the
  // hub, so these three keep this order.
  platform::Hub hub{dispatcher};
  gateway::ConnectionStates states;
  ui::MainWindow window{hub};
  shell::InstallPaths paths = shell::InstallPaths::fromRoot(dir.path());
  std::unique_ptr<shell::CKavendoDlg> dlg;
  gateway::CLoginProcess process{10ms};
  // Built in the constructor body, because it needs dlg's loginContext and dlg only exists there.
  std::unique_ptr<gateway::LoginThread> loginThread;

  SandboxLogin() {
    sandbox::Options options;
    // Port 0 lets the sandbox pick free ports; the gateway port it chose is read back after start
    // and written into both files below.
    options.gatewayPort = 0;
    options.adminPort = 0;
    options.basePort = 0;
    options.simIntervalMs = 0;
    std::string error;
    // A failed start is recorded without stopping the constructor, so the test then fails on its
    // own checks.
    if (!brokerage.start(options, &error)) ADD_FAILURE() << error;
    gateway = brokerage.ports().gateway;
    for (const char* d : {"bin", "test", "usr"}) std::filesystem::create_directories(dir.path() + "/" + d);
    dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex +
                                    "\n[login]\nQuoteOnlyServer=127.0.0.1:" + std::to_string(gateway) +
                                    ":QX27PLWNTA4K\n");
    // The installed analog list holds exactly one server at the sandbox's gateway, which is why
    // the user below waits for a count of one.
    container.writeEncryptedText(
        dir.file("bin/ServerList_analog.ini"),
        deploy::formatInstalledList({{"sb", "本地沙盒", "127.0.0.1:" + std::to_string(gateway)}}));
    // The speed-test program, run in this process.
    auto pingwell = [](const std::string&, const std::string& argument) {
      std::ostringstream err;
      deploy::runSpeedTest(argument, err);
    };
    dlg = std::make_unique<shell::CKavendoDlg>(shell::CKavendoDlg::Deps{hub, window, paths, states, {}, pingwell});
    window.setEvents(dlg.get());
    // Shortens the wait after a successful login to 10 ms.
    dlg->loginContext().timing.successDelay = 10ms;
    loginThread = std::make_unique<gateway::LoginThread>(dlg->loginContext(), process);
    dlg->hooks().login = loginThread->handler();
    // The dialog asks these hooks to start a login and whether one is still running, both answered
    // by the login thread.
    dlg->hooks().loginAttemptRunning = [this] { return loginThread->running(); };
  }
  // dlg is destroyed before window, so the window must stop pointing at it first.
  ~SandboxLogin() { window.setEvents(nullptr); }
};

TEST(LoginWithSandbox, WrongPasswordShowsTheTextAndTheDemoAccountLogsIn) {
  SandboxLogin rig;
  auto& dlg = *rig.dlg;
  auto& loginThread = *rig.loginThread;
  auto& hub = rig.hub;
  auto& states = rig.states;
  auto& window = rig.window;
  auto& container = rig.container;
  auto& paths = rig.paths;

  // The user: waits for the list, tries a wrong password, then the right one.
  int step = 0;
  QStringList statuses;
  // Records a status only when it differs from the last one, so a text seen on many polls appears
  // once.
  auto note = [&](const QString& status) {
    if (statuses.isEmpty() || statuses.back() != status) statuses << status;
  };
  bool watching = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    components::LoginDialog* d = visibleLoginDialog();
    if (d == nullptr) return;
    auto* servers = d->findChild<QComboBox*>("serverCombo");
    auto* login = d->findChild<QPushButton*>("loginButton");
    auto* password = d->findChild<QLineEdit*>("passwordEdit");
    auto* label = d->findChild<QLabel*>("statusLabel");
    // The last status may come and the window end between two looks: the
    // text it ends with is taken as it ends.
    if (!watching) {
      // Connected once, on the first poll that finds the dialog, so the final text is caught even
      // if it is set and the dialog closed between two polls.
      QObject::connect(d, &QDialog::finished, d, [&note, label] { note(label->text()); });
      watching = true;
    }
    QString status = label->text();
    note(status);
    if (step == 0 && servers->count() == 1 && login->isEnabled()) {
      d->findChild<QLineEdit*>("userEdit")->setText("demo");
      password->setText("wrong");
      QTest::mouseClick(login, Qt::LeftButton);
      step = 1;
    } else if (step == 1 && status == QStringLiteral("用户名或密码错误！") && login->isEnabled()) {
      password->setText("demo123");
      QTest::mouseClick(login, Qt::LeftButton);
      step = 2;
    }
  });
  // Polls every 10 ms; the timer fires inside the modal loop that runLogin runs.
  user.start(10);
  QTimer::singleShot(30000, [] {
    if (auto* d = visibleLoginDialog()) d->reject();  // never hang the suite
  });

  dlg.initBeforeLogin();
  // Blocks until the dialog closes, whether by success or by the timeout's reject.
  bool loggedIn = dlg.runLogin();
  user.stop();
  // The thread must end before the saved settings and statuses are read.
  loginThread.join();

  EXPECT_TRUE(loggedIn) << statuses.join(" | ").toStdString();
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(statuses.contains(QStringLiteral("用户名或密码错误！")));
  EXPECT_EQ(statuses.back(), QStringLiteral("登录成功!"));
  auto usr = shell::UsrConfig::load(container, paths.usrDir + shell::kUsrConfigFileName);
  EXPECT_EQ(usr.userName, "demo");
  // Index 0, the only entry in the installed list.
  EXPECT_EQ(usr.serveListIndexAnalog, 0);

  // The main window comes up and its panes follow the connections.
  if (loggedIn) {
    // Null until the desk exists, so the poll callback handed to the connection service does
    // nothing before then.
    shell::DeskAssembly* deskForPoll = nullptr;
    gateway::ConnectionService connections({hub, states, dlg.replySlots(), dlg.deskBusyState(), {}, [&deskForPoll] {
                                              if (deskForPoll) deskForPoll->prepareOrderTables();
                                            }});
    shell::wireConnections(dlg, connections);
    market::ContractStore store;
    shell::DeskAssembly desk(dlg, window, connections.lookup(), states, store, {});
    deskForPoll = &desk;
    velmora::testing::RecordingPanel panel;
    desk.host().setPanel(panel);
    dlg.initAfterLogin();
    auto pane = [&](int i) { return window.statusBar()->paneText(i); };
    EXPECT_TRUE(velmora::testing::processUntil([&] {
      return pane(1) == QStringLiteral("交易服务器：连接成功") && pane(2) == QStringLiteral("查询服务器：连接成功");
    })) << pane(1).toStdString()
        << " / " << pane(2).toStdString();
    // The desk runs on the Qt loop: the start-up load ends with the account
    // figures on the panel's status line and the order list reloaded.
    EXPECT_TRUE(velmora::testing::processUntil([&] {
      return !panel.statuses.empty() && panel.statuses.back().text2.find("可用金额:1") != std::string::npos &&
             !panel.of(1424).empty();
    }));
    // The first status the panel receives reports the trade server disconnected, before the
    // connection succeeds.
    EXPECT_EQ(panel.statuses.front().text1, "交易服务器已断开！");
    dlg.shutdown();
  }
}

TEST(LoginWithSandbox, QuoteOnlyLoginWorksWithEmptyFields) {
  SandboxLogin rig;
  bool pressed = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    components::LoginDialog* d = visibleLoginDialog();
    // pressed keeps to one click, even though the timer goes on firing until runLogin returns.
    if (d == nullptr || pressed) return;
    auto* quote = d->findChild<QPushButton*>("quoteButton");
    // The button is disabled until the server list is ready, so the test waits for it.
    if (!quote->isEnabled()) return;
    EXPECT_TRUE(d->findChild<QLineEdit*>("userEdit")->text().isEmpty());
    EXPECT_TRUE(d->findChild<QLineEdit*>("passwordEdit")->text().isEmpty());
    QTest::mouseClick(quote, Qt::LeftButton);
    pressed = true;
  });
  user.start(10);
  QTimer::singleShot(30000, [] {
    if (auto* d = visibleLoginDialog()) d->reject();  // never hang the suite
  });
  rig.dlg->initBeforeLogin();
  bool loggedIn = rig.dlg->runLogin();
  user.stop();
  rig.loginThread->join();
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(loggedIn);
  // The quote-only login sets this flag to 1 in the login context.
  EXPECT_EQ(rig.dlg->loginContext().quoteOnly.load(), 1);
}

}  // namespace

#endif
