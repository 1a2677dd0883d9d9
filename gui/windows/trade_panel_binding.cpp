/*
 * Connects the windowed trading panel to the shell dialog. It wraps two hooks and registers two
 * hub messages. Each wrapper first runs the hook that was set before it, so earlier behaviour is
 * kept. createTradingPanel then asks for the desk host, has the main window create the CTradeDlg
 * and gives its panel to the host.
 */
#include "gui/windows/trade_panel_binding.h"

#include "client/desk/trade_panel_host.h"
#include "client/gateway/user_profile.h"
#include "client/shell/kavendo_dlg.h"
#include "gui/components/trading_panel/password_page.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"

namespace velmora::ui {

void bindTradePanel(shell::CKavendoDlg& dialog, MainWindow& window, std::function<desk::TradePanelHost&()> host) {
  auto& hooks = dialog.hooks();
  hooks.createTradingPanel = [&window, host = std::move(host), before = hooks.createTradingPanel] {
    if (before) before();
    desk::TradePanelHost& core = host();
    CTradeDlg& trade = window.createTradeDlg(&core);
    // Attaches the panel right after it is created, so later host calls reach it.
    core.setPanel(trade.panel());
    // The server changes passwords of live accounts only; say so before anyone types one.
    if (gateway::UserProfile::instance().fields().liveTrading != 1) {
      trade.panelWidget().passwordPage().setUnavailable(
          CTradeDlg::tr("模拟交易账户不能在客户端修改密码：密码只能在开通实盘帐户后修改。"));
    }
  };
  hooks.showTradingDesk = [&window, before = hooks.showTradingDesk] {
    if (before) before();
    if (CTradeDlg* trade = window.tradeDlg()) trade->showDocked();
  };
  platform::Hub& hub = dialog.hub();
  // Both handlers do nothing while no CTradeDlg exists, and both return 0.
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
