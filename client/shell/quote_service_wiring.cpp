#include "client/shell/quote_service_wiring.h"

namespace velmora::shell {

void wireQuoteServices(CKavendoDlg& dialog, market::QuoteServiceClient& client) {
  auto& hooks = dialog.hooks();
  hooks.startShareListThread = [&client] { client.startShareListThread(); };
  hooks.stopQuoteServices = [&client] { client.stopAll(); };
  dialog.hub().on(platform::Msg::RefreshPolledQuotes, [&dialog, &client](const platform::Message& message) {
    if (const auto* set = message.payload<market::PollingSet>()) {
      client.setRealtimeCodes(set->codes);
    } else if (auto& pollingSet = dialog.hooks().pollingSet) {
      client.setRealtimeCodes(pollingSet());
    }
    return 0;
  });
}

}  // namespace velmora::shell
