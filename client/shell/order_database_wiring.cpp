/*
 * Chains two handlers onto the main dialog's hooks so that the order databases follow the account.
 * After a login, the data folder is built and the databases are opened with a digest of the user
 * name and password. After a password change, an open set is re-keyed. Each handler first calls
 * whatever the hook held before it, so earlier wiring still runs. Queued notices are passed to
 * notify after each step, and the account's own order rows are saved as they change.
 */
#include "client/shell/order_database_wiring.h"

#include "client/gateway/login_digest.h"
#include "client/gateway/user_profile.h"

namespace velmora::shell {

namespace {

// Drains the databases' queued notices; when notify is empty they are still taken and dropped, so
// they never pile up.
void tell(store::OrderDatabases& databases, const std::function<void(const std::string&)>& notify) {
  for (const auto& text : databases.takeNotices()) {
    if (notify) notify(text);
  }
}

}  // namespace

void wireOrderDatabases(CKavendoDlg& dialog, store::OrderDatabases& databases, std::string dataDir,
                        std::function<void(const std::string&)> notify) {
  auto& hooks = dialog.hooks();
  hooks.buildAccountDataFolder = [&dialog, &databases, dataDir, notify, before = hooks.buildAccountDataFolder] {
    if (before) before();
    if (dialog.loginContext().quoteOnly.load() != 0) return;  // no account, no databases
    auto& profile = gateway::UserProfile::instance();
    std::string user = profile.fields().userName;
    auto key = gateway::passwordDigest(user, profile.password());
    std::string problem;
    auto folder = store::OrderDatabases::buildProxyDataFolder(dataDir, user, &problem);
    if (!key || !folder) {
      // The tables stay closed and every operation on them fails.
      if (notify) notify("订单数据库无法打开：" + (key ? problem : std::string("用户名或密码含有无法转换的字符")));
      return;
    }
    databases.open(*folder, *key);
    tell(databases, notify);
  };
  hooks.passwordChanged = [&databases, notify, before = hooks.passwordChanged](const std::string& newPassword) {
    if (before) before(newPassword);
    // A closed set has nothing to re-key. If the new password yields no digest, the old key stays,
    // but the notices are still drained.
    if (!databases.isOpen()) return;
    auto key = gateway::passwordDigest(gateway::UserProfile::instance().fields().userName, newPassword);
    if (key) databases.rekey(*key);
    tell(databases, notify);
  };
}

void wireOwnOrderHistory(desk::TradingDesk& desk, store::OrderDatabases& databases) {
  desk.tables().setOwnOrderChanged([&databases](const gateway::UserOrderRow& row) { databases.saveOrder(row); });
}

}  // namespace velmora::shell
