#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "client/gateway/connection_lookup.h"
#include "client/gateway/connection_states.h"
#include "client/replenish/copy_dispatch.h"
#include "client/replenish/replenish_console.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::market {
class ContractStore;
}
namespace velmora::store {
class OrderDatabases;
}

namespace velmora::shell {

inline constexpr int kTimerConsoleFills = 17;
inline constexpr std::chrono::minutes kConsoleFillsInterval{20};
// Until the proxy query server has logged in the first time: then the
// customer list is asked for once, as "更新客户列表" does.
inline constexpr int kTimerConsoleCustomers = 19;
inline constexpr std::chrono::milliseconds kConsoleCustomersPoll{250};
inline constexpr std::chrono::minutes kConsoleCustomersPatience{5};

// Plugs the replenishment console into the main window: created hidden at
// createConsole (after the login, the databases already open), 11115 and
// 11116 routed to it, the caption tab "  补单" shows or hides it, timer 17
// forgets old dispatched fills, timer 19 asks for the customer list once the
// proxy query server is logged in. Destroying the wiring closes the console
// (copy workers stopped, bindings, strategies and orders stored): destroy
// it after the main window's shutdown and before the databases close.
//
// GUI thread; everything passed in outlives it.
class ConsoleWiring {
 public:
  struct Window {
    // Makes the console's window, hidden; called once at createConsole.
    std::function<replenish::IConsoleView&()> create;
    // The caption tab: shows a hidden window on top, hides a shown one.
    std::function<void()> toggle;
    // The console exists and has filled the window (its buttons may bind).
    std::function<void(replenish::ReplenishConsole&)> created;
  };

  ConsoleWiring(CKavendoDlg& dialog, store::OrderDatabases& databases, market::ContractStore& contracts,
                const gateway::IConnectionLookup& lookup, gateway::ConnectionStates& states, Window window);
  ~ConsoleWiring();
  ConsoleWiring(const ConsoleWiring&) = delete;
  ConsoleWiring& operator=(const ConsoleWiring&) = delete;

  // The copy engine; may come before or after the console exists. It must
  // outlive the wiring (the console stops its workers when it closes), or be
  // taken back with null first.
  void setCopyDispatch(replenish::ICopyDispatch* copies);
  // Null until createConsole ran.
  replenish::ReplenishConsole* console() { return m_console.get(); }

 private:
  void create();

  CKavendoDlg& m_dialog;
  store::OrderDatabases& m_databases;
  market::ContractStore& m_contracts;
  const gateway::IConnectionLookup& m_lookup;
  gateway::ConnectionStates& m_states;
  Window m_window;
  replenish::ICopyDispatch* m_copies = nullptr;
  std::unique_ptr<replenish::ReplenishConsole> m_console;
};

}  // namespace velmora::shell
