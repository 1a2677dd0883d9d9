// Writes the screenshots of docs/screenshots when VELMORA_SCREENSHOT_DIR
// names a folder; skipped otherwise.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <filesystem>

#include "client/shell/kavendo_dlg.h"
#include "gui/components/login/login_dialog.h"
#include "gui/components/login/login_window.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;

namespace {

// Without the variable the test is skipped. Otherwise it grabs a staged login dialog, then a main
// window built over a temporary install tree with the trade and query roles reported as logged in.
TEST(Screenshots, LoginWindowAndMainWindow) {
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set VELMORA_SCREENSHOT_DIR to write the screenshots";
  QDir().mkpath(folder);

  // Mode, caption, server list, progress and status are all set by hand before the grab.
  auto login = components::CreatLoginWnd("demo", "");
  login->setTradingMode(0);
  login->dialog()->setCaption(QStringLiteral("Velmora客户端登录"));
  login->dialog()->show();
  login->fillServerList({"本地沙盒 模拟一", "本地沙盒 模拟二"});
  login->selectServer(0);
  login->setProgress(100);
  login->showStatus("正在连接服务器....");
  velmora::testing::processUntil([] { return false; }, 200);
  ASSERT_TRUE(login->dialog()->grab().save(folder + "/login_window.png"));

  velmora::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() + "/bin");
  dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  gateway::ConnectionStates states;
  ui::MainWindow window(hub);
  shell::MainWindowHooks hooks;
  // Reports a proxy trade connection as present for the screenshot.
  hooks.hasProxyTradeConnection = [] { return true; };
  shell::CKavendoDlg dlg(
      shell::CKavendoDlg::Deps{hub, window, shell::InstallPaths::fromRoot(dir.path()), states, hooks, {}});
  window.setEvents(&dlg);
  dlg.initBeforeLogin();
  dlg.initAfterLogin();
  window.showNormal();
  window.resize(1280, 800);
  // Both states are sent before the 200 ms pump, so the grab is taken after the window has
  // received them.
  hub.send(platform::Msg::ConnectionState, gateway::kRoleTrade, gateway::kLoggedIn);
  hub.send(platform::Msg::ConnectionState, gateway::kRoleQuery, gateway::kLoggedIn);
  velmora::testing::processUntil([] { return false; }, 200);
  ASSERT_TRUE(window.grab().save(folder + "/main_window.png"));
  // dlg is declared after window and is destroyed first, so the window is detached from it here.
  window.setEvents(nullptr);
}

}  // namespace
