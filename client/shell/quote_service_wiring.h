#pragma once

#include "client/market/quote_service_client.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// Plugs the A-share quote services into the main window: the list thread
// after login, the codes the board's 11122 handler computes into the poller
// (hooks.setRealtimeCodes), and the HTTP threads stopped on the shutdown
// thread after the readers. GUI thread, before CKavendoDlg::run(); the client
// must outlive the dialog's run.
void wireQuoteServices(CKavendoDlg& dialog, market::QuoteServiceClient& client);

}  // namespace velmora::shell
