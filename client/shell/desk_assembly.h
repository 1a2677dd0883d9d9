#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/desk/close_prompt.h"
#include "client/foundation/i_message_box.h"
#include "client/gateway/connection_lookup.h"
#include "client/gateway/connection_states.h"

namespace velmora::market {
class ContractStore;
}
namespace velmora::desk {
class ITradePanel;
class TradePanelHost;
class TradingDesk;
}  // namespace velmora::desk

namespace velmora::shell {

class CKavendoDlg;

// The desk with its panel host, wired into the main window (wireDesk), for
// the windowed program: its translation units see Qt's keyword macros, so
// the desk's headers stay out of them. The panel draws nothing until the
// panel widget attaches itself with host().setPanel(). GUI thread.
class DeskAssembly {
 public:
  DeskAssembly(CKavendoDlg& dialog, IMessageBox& box, const gateway::IConnectionLookup& lookup,
               gateway::ConnectionStates& states, market::ContractStore& store,
               std::function<bool(const std::string&)> confirm);
  ~DeskAssembly();
  DeskAssembly(const DeskAssembly&) = delete;
  DeskAssembly& operator=(const DeskAssembly&) = delete;

  desk::TradePanelHost& host();
  desk::TradingDesk& desk();
  // The board selection (11034 towards the panel).
  void onBoardSelection(const std::string& code);
  // How the window answers 平仓 (quantity, market or a price).
  void setAskClose(desk::AskClose ask);
  // For the start-up poll: any thread.
  void prepareOrderTables();

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};

}  // namespace velmora::shell
