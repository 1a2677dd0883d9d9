/*
 * Binds three dialog hooks straight to the quote service client, overwriting anything already in
 * them instead of chaining it as the other hooks do.
 */
#include "client/shell/quote_service_wiring.h"

namespace velmora::shell {

void wireQuoteServices(CKavendoDlg& dialog, market::QuoteServiceClient& client) {
  auto& hooks = dialog.hooks();
  hooks.startShareListThread = [&client] { client.startShareListThread(); };
  hooks.stopQuoteServices = [&client] { client.stopAll(); };
  hooks.setRealtimeCodes = [&client](const std::vector<std::string>& codes) { client.setRealtimeCodes(codes); };
}

}  // namespace velmora::shell
