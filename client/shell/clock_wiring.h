#pragma once

#include "client/deploy/server_clock.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// Plugs the server clock into the main window: Horavel's launch at the start
// of the initialisation, the clock thread with the status bar (when
// `statusBarClock`), the status-bar texts it sends, and its stop on the
// shutdown thread. GUI thread, before CKavendoDlg::run(); the clock must
// outlive the dialog's run.
void wireServerClock(CKavendoDlg& dialog, deploy::ServerClock& clock, bool statusBarClock);

// Where the running installation keeps Horavel and the settings it reads.
deploy::ServerClock::Deps serverClockDeps(platform::Hub& hub, const InstallPaths& paths);

}  // namespace velmora::shell
