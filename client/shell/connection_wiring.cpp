#include "client/shell/connection_wiring.h"

#include <memory>
#include <set>

#include "client/desk/place_order_handler.h"
#include "client/gateway/market_congestion.h"

namespace velmora::shell {

void wireConnections(CKavendoDlg& dialog, gateway::ConnectionService& service) {
  auto& hooks = dialog.hooks();
  hooks.buildConnections = [&service](bool quoteOnly) { service.build(quoteOnly); };
  hooks.startReaders = [&service] { service.startReaders(); };
  hooks.hasProxyTradeConnection = [&service] { return service.hasThirdConnection(); };
  hooks.shutdownThreadWork = [&service, before = hooks.shutdownThreadWork] {
    if (before) before();
    service.stopReaders();
  };
  hooks.stopAllConnections = [&service] { service.stopAll(); };
  // Orders of the desk and the copy engine go out on the trade route.
  desk::registerPlaceOrderHandler(dialog.hub(), service.lookup(), dialog.replySlots());
  // Depth display on and off from the charts: only the depth connection of
  // the shown contract's market starts or stops.
  for (bool on : {true, false}) {
    dialog.hub().on(on ? platform::Msg::DepthDisplayOn : platform::Msg::DepthDisplayOff,
                    [&dialog, &service, on](const platform::Message&) {
                      auto& market = dialog.hooks().chartMarket;
                      std::string role = market ? market() : std::string();
                      if (!role.empty()) service.setDepthDisplay(role, on);
                      return 0;
                    });
  }
  // "行情拥堵" in the fifth pane while any market connection folds its pushes.
  auto congested = std::make_shared<std::set<int>>();
  dialog.hub().on(platform::Msg::MarketCongestion, [&dialog, congested](const platform::Message& m) {
    const auto* report = m.payload<gateway::MarketCongestion>();
    if (report == nullptr) return 0;
    bool before = !congested->empty();
    if (report->congested) {
      congested->insert(report->connectionId);
    } else {
      congested->erase(report->connectionId);
    }
    if (before != !congested->empty())
      dialog.view().setStatusText(kCongestionPane, before ? "" : gateway::kCongestionText);
    return 0;
  });
  if (!hooks.deskTimeoutTick) {
    hooks.deskTimeoutTick = [&dialog] {
      auto& desk = dialog.deskBusyState();
      if (auto expired = desk.countTick()) {
        auto text = desk::timeoutText(*expired);
        desk.take(desk::DeskState::Idle, false);
        if (!text.empty() && desk.messageBox() != nullptr) desk.messageBox()->showMessage(std::string(text));
      }
    };
  }
}

}  // namespace velmora::shell
