#include "client/shell/connection_wiring.h"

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
