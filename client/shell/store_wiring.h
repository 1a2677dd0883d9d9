#pragma once

#include "client/market/store_handlers.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// Plugs the store's handlers into the main window's start-up: the empty
// 我的板块 is created when the boards are (before the A-share list thread and
// the watchlist load), and quotes (11108) are handed over per frame. GUI
// thread, before CKavendoDlg::run(); the handlers must outlive the dialog's run.
void wireStore(CKavendoDlg& dialog, market::StoreHandlers& handlers);

}  // namespace velmora::shell
