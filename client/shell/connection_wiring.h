#pragma once

#include "client/gateway/connection/connection_service.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// Plugs the account's connections into the main window's start-up and
// shutdown: build after login, the readers, the third pane, stopping the
// readers on the shutdown thread and every connection afterwards (also for
// the outdated-client notice), the place-order handler (11119), the depth
// display messages (1030, 1029), the market congestion text and the desk's
// time-out tick. The hub must be
// closed before the service goes. GUI thread,
// before CKavendoDlg::run(); the service must outlive the dialog's run.
// While a market connection's reader is behind and its pushes are folded.
inline constexpr int kCongestionPane = 4;

void wireConnections(CKavendoDlg& dialog, gateway::ConnectionService& service);

}  // namespace velmora::shell
