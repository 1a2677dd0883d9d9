#pragma once

#include "client/desk/trading_desk.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// The desk's context from the main window: its hub, reply slots, busy
// state and connection states, the program's store, the panel host, the
// connections' lookup, the box and Config.ini's desk settings. The
// confirmation is left empty (the headless client never asks).
desk::DeskContext makeDeskContext(CKavendoDlg& dialog, IMessageBox& box, const gateway::IConnectionLookup& lookup,
                                  gateway::ConnectionStates& states, market::ContractStore& store,
                                  desk::TradePanelHost& host);

// Plugs the desk into the main window: its handlers (11119 with the local
// row, so call it after wireConnections), the desk timer, the panel's side
// of 11102, the panel's first notice when it is created, and the
// passwordChanged hook. GUI thread, before CKavendoDlg::run(); the desk must
// outlive the dialog's run.
void wireDesk(CKavendoDlg& dialog, desk::TradingDesk& desk);

}  // namespace velmora::shell
