#pragma once

#include <functional>

namespace velmora::shell {
class CKavendoDlg;
}
namespace velmora::desk {
class TradePanelHost;
}

namespace velmora::ui {

class MainWindow;

// The Qt host of the trading panel in the windowed program: after the login
// it is created docked under the board and attached to the desk's panel host
// (`host` is asked then); 11105 hides it, 11106 floats or docks it, and the
// caption tab "  交易" brings it back docked. Call before the desk is wired,
// so that the desk's own start-up step for the panel draws on the attached
// panel. GUI thread; the window outlives the dialog's run.
void bindTradePanel(shell::CKavendoDlg& dialog, MainWindow& window, std::function<desk::TradePanelHost&()> host);

}  // namespace velmora::ui
