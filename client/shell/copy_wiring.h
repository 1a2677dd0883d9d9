#pragma once

#include <functional>
#include <memory>

#include "client/desk/trading_desk.h"
#include "client/replenish/copy_broker.h"
#include "client/replenish/copy_engine.h"
#include "client/replenish/copy_ledger.h"
#include "client/shell/kavendo_dlg.h"
#include "client/store/order_databases.h"

namespace velmora::shell {

// The copy engine of a session: its ledger on the account's "DL" file, the
// broker over the store, the hub and the connections, and the ProxyOrder
// table's saving of the copy orders (when one ends, and all of them at
// close). Built once the account's databases are open (after login);
// stopped at shutdown. GUI thread; everything passed in outlives it.
class CopyWiring {
 public:
  using LedgerListener = replenish::CopyLedger::Listener;

  CopyWiring(CKavendoDlg& dialog, store::OrderDatabases& databases, market::ContractStore& store,
             const gateway::IConnectionLookup& lookup, const gateway::ConnectionStates& states, desk::TradingDesk& desk,
             LedgerListener listener = {});
  ~CopyWiring();
  CopyWiring(const CopyWiring&) = delete;
  CopyWiring& operator=(const CopyWiring&) = delete;

  // Null until the databases opened.
  replenish::CopyEngine* engine() { return m_engine.get(); }
  replenish::CopyLedger* ledger() { return m_ledger.get(); }
  // Called once the engine exists (the console takes it from here).
  void onStarted(std::function<void(replenish::CopyEngine&)> started) { m_started = std::move(started); }

  void start();
  void stop();
  void saveCopyOrders();

  // The ledger's file ("DL") was there at login but no key read it: copying
  // cannot start until it is opened with an earlier password (and re-keyed
  // to the current one), or knowingly replaced by a fresh ledger. Each
  // returns true when copying may start now.
  bool ledgerLocked() const;
  bool unlockLedger(const std::string& oldPassword);
  bool renewLedger();

 private:
  CKavendoDlg& m_dialog;
  store::OrderDatabases& m_databases;
  desk::TradingDesk& m_desk;
  LedgerListener m_listener;
  replenish::StoreCopyBroker m_broker;
  std::unique_ptr<replenish::CopyLedger> m_ledger;
  std::unique_ptr<replenish::CopyEngine> m_engine;
  std::function<void(replenish::CopyEngine&)> m_started;
};

// A row of the main window's order list as the ProxyOrder table stores it.
store::OrderRow proxyOrderRow(const desk::OrderRow& row);

}  // namespace velmora::shell
