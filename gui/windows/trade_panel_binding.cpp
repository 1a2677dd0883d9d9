#include "gui/windows/trade_panel_binding.h"

#include "client/desk/trade_panel_host.h"
#include "client/shell/kavendo_dlg.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"

namespace velmora::ui {

void bindTradePanel(shell::CKavendoDlg& dialog, MainWindow& window, std::function<desk::TradePanelHost&()> host) {
  auto& hooks = dialog.hooks();
  hooks.createTradingPanel = [&window, host = std::move(host), before = hooks.createTradingPanel] {
    if (before) before();
    desk::TradePanelHost& core = host();
    CTradeDlg& trade = window.createTradeDlg(&core);
    core.setPanel(trade.panel());
  };
  hooks.showTradingDesk = [&window, before = hooks.showTradingDesk] {
    if (before) before();
    if (CTradeDlg* trade = window.tradeDlg()) trade->showDocked();
  };
  platform::Hub& hub = dialog.hub();
  hub.on(platform::Msg::PanelHide, [&window](const platform::Message&) {
    if (CTradeDlg* trade = window.tradeDlg()) trade->hidePanel();
    return 0;
  });
  hub.on(platform::Msg::PanelFloatDock, [&window](const platform::Message&) {
    if (CTradeDlg* trade = window.tradeDlg()) trade->toggleFloating();
    return 0;
  });
}

}  // namespace velmora::ui
