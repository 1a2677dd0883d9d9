/*
 * Keeps the panel host and the trading desk behind a pointer to Parts, so including this header
 * does not pull in the desk's headers. Members are built in declared order: the host starts over
 * the null panel, then the desk's context is made with that host and the confirm callback, and
 * after that wireDesk plugs the desk into the dialog.
 */
#include "client/shell/desk_assembly.h"

#include "client/desk/trade_panel_host.h"
#include "client/desk/trading_desk.h"
#include "client/shell/desk_wiring.h"

namespace velmora::shell {

struct DeskAssembly::Parts {
  desk::NullTradePanel noPanel;
  desk::TradePanelHost host;
  desk::TradingDesk desk;

  Parts(CKavendoDlg& dialog, IMessageBox& box, const gateway::IConnectionLookup& lookup,
        gateway::ConnectionStates& states, market::ContractStore& store,
        std::function<bool(const std::string&)> confirm)
      : host(dialog.hub(), noPanel, box, states), desk([&] {
          auto context = makeDeskContext(dialog, box, lookup, states, store, host);
          context.confirm = std::move(confirm);
          return context;
        }()) {}
};

DeskAssembly::DeskAssembly(CKavendoDlg& dialog, IMessageBox& box, const gateway::IConnectionLookup& lookup,
                           gateway::ConnectionStates& states, market::ContractStore& store,
                           std::function<bool(const std::string&)> confirm)
    : m_parts(std::make_unique<Parts>(dialog, box, lookup, states, store, std::move(confirm))) {
  wireDesk(dialog, m_parts->desk);
}

// Defaulted here, where Parts is complete, because unique_ptr needs the full type to delete it.
DeskAssembly::~DeskAssembly() = default;

desk::TradePanelHost& DeskAssembly::host() {
  return m_parts->host;
}

desk::TradingDesk& DeskAssembly::desk() {
  return m_parts->desk;
}

void DeskAssembly::onBoardSelection(const std::string& code) {
  m_parts->desk.onBoardSelection(code);
}

void DeskAssembly::setAskClose(desk::AskClose ask) {
  m_parts->desk.context().askClose = std::move(ask);
}

void DeskAssembly::prepareOrderTables() {
  m_parts->desk.prepareOrderTablesFromAnyThread();
}

}  // namespace velmora::shell
