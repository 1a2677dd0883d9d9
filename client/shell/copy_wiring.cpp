/*
 * Runs the copy engine for a session. The constructor builds the broker, chains start() onto the
 * account-folder hook and a stop-then-save onto the pending-order save hook, and has the desk save
 * each copy order as it finishes. start() builds the ledger and the engine once the databases are
 * open, and the destructor stops the workers and drops the desk callback.
 */
#include "client/shell/copy_wiring.h"

#include "client/gateway/login_digest.h"
#include "client/gateway/user_profile.h"

namespace velmora::shell {

store::OrderRow proxyOrderRow(const desk::OrderRow& row) {
  const auto& t = row.t;
  // Fields 0 to 13 are copied in order, and a nonzero flag becomes true.
  return {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13], row.flag != 0};
}

CopyWiring::CopyWiring(CKavendoDlg& dialog, store::OrderDatabases& databases, market::ContractStore& store,
                       const gateway::IConnectionLookup& lookup, const gateway::ConnectionStates& states,
                       desk::TradingDesk& desk, LedgerListener listener)
    : m_dialog(dialog),
      m_databases(databases),
      m_desk(desk),
      m_listener(std::move(listener)),
      m_broker(store, dialog.hub(), lookup, &states, desk.context().settings) {
  auto& hooks = dialog.hooks();
  hooks.buildAccountDataFolder = [this, before = hooks.buildAccountDataFolder] {
    if (before) before();
    // start() returns early while the databases are closed, so it runs after the hook chained
    // before it.
    start();
  };
  hooks.savePendingProxyOrders = [this, before = hooks.savePendingProxyOrders] {
    // Workers end first, so the rows they were changing are final.
    stop();
    if (before) before();
    saveCopyOrders();
  };
  desk.tables().setCopyOrderFinished(
      [this](const desk::OrderRow& row) { m_databases.saveProxyOrder(proxyOrderRow(row)); });
}

CopyWiring::~CopyWiring() {
  stop();
  // The callback captures this, so it is cleared before the object goes.
  m_desk.tables().setCopyOrderFinished({});
}

void CopyWiring::start() {
  // A second call is a no-op; closed databases leave the engine null, and a later call may still
  // build it.
  if (m_engine || !m_databases.isOpen()) return;
  m_ledger = std::make_unique<replenish::CopyLedger>(m_databases.copyLedger());
  if (m_listener) m_ledger->setListener(m_listener);
  auto& hub = m_dialog.hub();
  m_engine = std::make_unique<replenish::CopyEngine>(
      m_broker, *m_ledger, replenish::CopyTimings{},
      [&hub](const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        return hub.waitDispatching(done, timeout);
      });
  m_engine->setCaps(replenish::CopyCaps::load(m_dialog.paths().binDir + "Config.ini"));
  m_engine->resume();
  // A callback given after this point is not called for the engine already built.
  if (m_started) m_started(*m_engine);
}

void CopyWiring::stop() {
  if (m_engine) m_engine->stopWorkers();
}

bool CopyWiring::ledgerLocked() const {
  return m_databases.copyLedgerLocked();
}

bool CopyWiring::unlockLedger(const std::string& oldPassword) {
  if (!m_engine || !ledgerLocked()) return false;
  // The digest of the profile's user name and the old password is the key tried on the ledger; a
  // missing digest or a failed unlock returns false.
  auto key = gateway::passwordDigest(gateway::UserProfile::instance().fields().userName, oldPassword);
  if (!key || !m_databases.unlockCopyLedger(*key)) return false;
  m_engine->reloadLedger();
  return true;
}

bool CopyWiring::renewLedger() {
  if (!m_engine || !ledgerLocked() || !m_databases.renewCopyLedger()) return false;
  m_engine->reloadLedger();
  return true;
}

void CopyWiring::saveCopyOrders() {
  for (const auto& row : m_desk.tables().orders()) {
    if (row.flag != 0) m_databases.saveProxyOrder(proxyOrderRow(row));
  }
  // Written before the window goes on closing.
  m_databases.flushSaves();
}

}  // namespace velmora::shell
