/*
 * Hooks a ServerClock into the dialog: Horavel's launch, and, only with the status-bar clock, the
 * clock thread plus a handler that writes each StatusBarText payload into its pane and ignores
 * messages without one.
 */
#include "client/shell/clock_wiring.h"

namespace velmora::shell {

void wireServerClock(CKavendoDlg& dialog, deploy::ServerClock& clock, bool statusBarClock) {
  auto& hooks = dialog.hooks();
  hooks.startHoravelLaunch = [&clock] { clock.startHoravelLaunch(); };
  if (statusBarClock) {
    hooks.startServerClock = [&clock] { clock.startClockThread(); };
    dialog.hub().on(platform::Msg::StatusBarText, [&dialog](const platform::Message& m) {
      if (const auto* text = m.payload<deploy::StatusBarText>()) dialog.view().setStatusText(text->pane, text->text);
      return 0;
    });
  }
  // The clock stops before the earlier shutdown work runs, the reverse of the other chained hooks.
  hooks.shutdownThreadWork = [&clock, before = hooks.shutdownThreadWork] {
    clock.stop();
    if (before) before();
  };
}

deploy::ServerClock::Deps serverClockDeps(platform::Hub& hub, const InstallPaths& paths) {
  return {hub, paths.programBinDir + "horavel", paths.binDir + "Config.ini"};
}

}  // namespace velmora::shell
