#include "client/shell/connection_wiring.h"

#include "client/desk/place_order_handler.h"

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
