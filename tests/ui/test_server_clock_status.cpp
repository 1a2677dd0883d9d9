// The main window's status bar shows the server time that Horavel measured
// against the sandbox's time service (skewed by ten minutes). Writes
// main_window_server_time.png when VELMORA_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "client/deploy/server_clock.h"
#include "client/shell/clock_wiring.h"
#include "client/shell/kavendo_dlg.h"
#include "gui/controls/pane_status_bar.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "sandbox/sandbox.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;

namespace {

// Formats t as local HH:MM:SS, the form the status pane's text is expected to end with.
QString timeOfDay(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return QString::fromLatin1(text);
}

TEST(ServerClockStatus, TheStatusBarShowsTheSkewedServerTime) {
  velmora::testing::TempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  sandbox::Options options;
  // Port 0 for every listener lets the system pick free ports, which are read back through
  // brokerage.ports().
  options.gatewayPort = options.adminPort = options.basePort = options.soapPort = 0;
  options.simIntervalMs = 0;
  options.stateDir.clear();
  options.clockSkewSeconds = 600;
  sandbox::Sandbox brokerage;
  ASSERT_TRUE(brokerage.start(options));

  velmora::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() + "/bin");
  // Config.ini names this sandbox's SOAP port as the time service, so the clock measures against
  // the skewed sandbox.
  dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex +
                                  "\n[system]\nTimeServiceUrl=http://127.0.0.1:" +
                                  std::to_string(brokerage.ports().soap) + "/time.wsdl\n");
  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  gateway::ConnectionStates states;
  ui::MainWindow window(hub);
  auto paths = shell::InstallPaths::fromRoot(dir.path());
  {
    shell::CKavendoDlg dlg(shell::CKavendoDlg::Deps{hub, window, paths, states, {}, {}});
    // Runs the horavel binary from the build tree against the same Config.ini the dialog reads.
    deploy::ServerClock clock(
        {hub, std::string(VELMORA_BINARY_DIR) + "/apps/horavel/horavel", paths.binDir + "Config.ini"});
    shell::wireServerClock(dlg, clock, true);
    window.setEvents(&dlg);
    dlg.initBeforeLogin();
    // Waits up to 15 s for the first measured reading before finishing login.
    ASSERT_TRUE(velmora::testing::processUntil([&] { return clock.reading().measured; }, 15000));
    dlg.initAfterLogin();
    auto pane = [&] { return window.statusBar()->paneText(5); };
    bool skewed = velmora::testing::processUntil(
        [&] {
          // Accepts local time plus 600 s within ±2 s to allow for one-second ticks and poll
          // timing. At local 12:00:00, any of 12:09:58 to 12:10:02 passes.
          std::time_t now = std::time(nullptr) + 600;
          for (int d = -2; d <= 2; ++d) {
            if (pane().endsWith(QStringLiteral(" ") + timeOfDay(now + d))) return true;
          }
          return false;
        },
        5000);
    EXPECT_TRUE(skewed) << pane().toStdString();
    // The pane must open with its label and a year beginning with 20.
    EXPECT_TRUE(pane().startsWith(QStringLiteral("服务器时间:  20"))) << pane().toStdString();
    QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
      EXPECT_TRUE(window.grab().save(folder + "/main_window_server_time.png"));
    }
    // dlg is shut down and detached inside the block before it is destroyed, and hub.close runs
    // only after dlg and clock are gone.
    dlg.shutdown();
    window.setEvents(nullptr);
  }
  hub.close();
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
