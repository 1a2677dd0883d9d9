/*
 * Builds the desk's context from the dialog and plugs the desk into the dialog's hooks. The
 * context loads DeskSettings from Config.ini on each call. It reads the user name and the chart
 * hook only when its callbacks run, so wiring the charts later still works.
 */
#include "client/shell/desk_wiring.h"

#include "client/desk/trade_panel_host.h"
#include "client/gateway/user_profile.h"

namespace velmora::shell {

desk::DeskContext makeDeskContext(CKavendoDlg& dialog, IMessageBox& box, const gateway::IConnectionLookup& lookup,
                                  gateway::ConnectionStates& states, market::ContractStore& store,
                                  desk::TradePanelHost& host) {
  return desk::DeskContext{dialog.hub(),
                           box,
                           lookup,
                           states,
                           dialog.replySlots(),
                           dialog.deskBusyState(),
                           store,
                           host,
                           desk::DeskSettings::load(dialog.paths().binDir + "Config.ini"),
                           {},
                           [] { return gateway::UserProfile::instance().fields().userName; },
                           {},
                           {},
                           {},
                           {},
                           [&dialog](const std::string& code) {
                             if (dialog.hooks().showChartContract) dialog.hooks().showChartContract(code);
                           }};
}

void wireDesk(CKavendoDlg& dialog, desk::TradingDesk& desk) {
  auto& hooks = dialog.hooks();
  desk.registerHandlers();
  // Replaces any earlier tick hook instead of chaining it.
  hooks.deskTimeoutTick = [&desk] { desk.onTimeoutTick(); };
  hooks.connectionNotice = [&dialog, &desk, before = hooks.connectionNotice](int role, int state) {
    if (before) before(role, state);
    // The earlier notice hook runs first, and the desk also learns whether the version notice is
    // already shown.
    desk.onConnectionNotice(role, state, dialog.versionNoticeShown());
  };
  hooks.createTradingPanel = [&desk, before = hooks.createTradingPanel] {
    if (before) before();
    // List buttons are enabled and the first notice is shown after any earlier panel set-up.
    desk.context().host.setListButtons(true);
    desk.showInitialNotice();
  };
  // The board's selection goes to the panel; held positions join the polled A-share codes.
  hooks.boardSelection = [&desk](const std::string& code) { desk.onBoardSelection(code); };
  hooks.heldPositionCodes = [&desk] {
    std::vector<std::string> codes;
    // One code per held position, in table order, with no deduplication.
    for (const auto& p : desk.tables().positions()) codes.push_back(p.code);
    return codes;
  };
  hooks.positionQuote = [&desk](const std::string& code) { desk.tables().onQuote(code); };
  // The passwordChanged hook is looked up on each change, so a hook set after wiring is still
  // reached.
  desk.password().setChangedHook([&dialog](const std::string& password) {
    if (dialog.hooks().passwordChanged) dialog.hooks().passwordChanged(password);
  });
}

}  // namespace velmora::shell
