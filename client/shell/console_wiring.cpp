/*
 * Creates the replenishment console on demand and routes hub traffic to it. The constructor only
 * chains the createConsole and toggleConsole hooks. create() builds the console once, then
 * registers the customer order and customer list handlers and two timers, and the destructor
 * undoes those registrations before it closes the console. setCopyDispatch may come before or
 * after create(), since the pointer is kept and handed over in either order.
 */
#include "client/shell/console_wiring.h"

#include "client/gateway/requests.h"

namespace velmora::shell {

using platform::Msg;

ConsoleWiring::ConsoleWiring(CKavendoDlg& dialog, store::OrderDatabases& databases, market::ContractStore& contracts,
                             const gateway::IConnectionLookup& lookup, gateway::ConnectionStates& states, Window window)
    : m_dialog(dialog),
      m_databases(databases),
      m_contracts(contracts),
      m_lookup(lookup),
      m_states(states),
      m_window(std::move(window)) {
  auto& hooks = dialog.hooks();
  hooks.createConsole = [this, before = hooks.createConsole] {
    if (before) before();
    create();
  };
  hooks.toggleConsole = [this, before = hooks.toggleConsole] {
    if (before) before();
    // The toggle does nothing until create() has made the console.
    if (m_console && m_window.toggle) m_window.toggle();
  };
}

ConsoleWiring::~ConsoleWiring() {
  // Without a console nothing was registered, so there is nothing to remove.
  if (!m_console) return;
  auto& hub = m_dialog.hub();
  hub.off(Msg::CustomerOrder);
  hub.off(Msg::CustomerList);
  hub.killTimer(kTimerConsoleFills);
  hub.killTimer(kTimerConsoleCustomers);
  // Handlers and timers are removed before close(), so no message or tick reaches a closing
  // console.
  m_console->close();
}

void ConsoleWiring::setCopyDispatch(replenish::ICopyDispatch* copies) {
  m_copies = copies;
  if (m_console) m_console->setCopyDispatch(copies);
}

void ConsoleWiring::create() {
  // A second call, or a missing create callback, leaves things as they are.
  if (m_console || !m_window.create) return;
  replenish::IConsoleView& view = m_window.create();
  m_console = std::make_unique<replenish::ReplenishConsole>(
      replenish::ReplenishConsole::Deps{view,
                                        &m_databases,
                                        &m_contracts,
                                        m_copies,
                                        [this] {
                                          int state = m_states.proxyQuery.load();
                                          // Any proxy-query state other than 1 refuses the request
                                          // without sending anything.
                                          if (state != 1) return false;
                                          gateway::sendCustomerList(m_lookup, state);
                                          return true;
                                        },
                                        {}});
  m_console->init();
  if (m_window.created) m_window.created(*m_console);
  auto& hub = m_dialog.hub();
  hub.on(Msg::CustomerOrder, [this](const platform::Message& m) {
    if (const auto* row = m.payload<store::UserOrderRow>()) m_console->onCustomerOrder(*row);
    return 0;
  });
  hub.on(Msg::CustomerList, [this](const platform::Message& m) {
    if (const auto* list = m.payload<gateway::CustomerListText>()) m_console->onCustomerList(list->text);
    return 0;
  });
  hub.setTimer(kTimerConsoleFills, kConsoleFillsInterval, [this] { m_console->expireDispatchedFills(); });
  // A login without the proxy servers (a customer's) never gets there.
  auto giveUp = std::chrono::steady_clock::now() + kConsoleCustomersPatience;
  // Sends the list once when the state reaches kLoggedIn and stops polling then, on kNoAccount, or
  // past the deadline; at 250 ms a poll and five minutes of patience, that is at most about 1200
  // ticks.
  hub.setTimer(kTimerConsoleCustomers, kConsoleCustomersPoll, [this, giveUp] {
    int state = m_states.proxyQuery.load();
    if (state == gateway::kLoggedIn) gateway::sendCustomerList(m_lookup, state);
    if (state == gateway::kLoggedIn || state == gateway::kNoAccount || std::chrono::steady_clock::now() > giveUp) {
      m_dialog.hub().killTimer(kTimerConsoleCustomers);
    }
  });
}

}  // namespace velmora::shell
