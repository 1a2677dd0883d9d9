#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/store/db_copy_ledger.h"
#include "client/store/db_order.h"
#include "client/store/db_proxy_order.h"
#include "client/store/db_strategy.h"
#include "client/store/db_user.h"
#include "client/store/table_writer.h"

namespace velmora::store {

// The order databases of one account ("DO", "DP", "DS", "DU", and the copy
// ledger "DL") in its folder, all under the same key. Owned by the main window's side; GUI
// thread only. Every table pointer is null while closed; an open table whose
// file could not be opened returns false from every operation.
//
// The saves of "DO" and "DP" that come while orders are reported go through
// one writer thread (saveOrder, saveProxyOrder), off the path of a copy;
// close() writes everything still posted before the files close.
class OrderDatabases {
 public:
  // The key: the 32 hexadecimal digits of the login password digest.
  static constexpr std::size_t kKeyLength = 32;

  OrderDatabases();
  ~OrderDatabases();
  OrderDatabases(const OrderDatabases&) = delete;
  OrderDatabases& operator=(const OrderDatabases&) = delete;

  // A user name usable as one folder name: not empty, not "." or "..", no
  // "/" and no NUL byte.
  static bool isSafeFolderName(std::string_view name);
  // `dataDir`/Velmora/`user`/Proxy, each level created 0700 when missing.
  // Nothing (and a reason) for an unsafe user name or a folder that cannot
  // be made.
  static std::optional<std::string> buildProxyDataFolder(const std::string& dataDir, const std::string& user,
                                                         std::string* problem = nullptr);

  // Opens the four files in `folder` with `key`. A file that `key` cannot
  // read is tried with the earlier keys (the encrypted record of the last
  // password changes, then `extraPreviousKeys`) and re-keyed; a file that no
  // key reads, or a damaged one, is moved aside and replaced by a fresh one.
  // False when a table could not be opened at all; notices() says why.
  bool open(const std::string& folder, const std::string& key, const std::vector<std::string>& extraPreviousKeys = {});
  void close();

  // CDBOrder::Save and CDBProxyOrder::Save on the writer thread, in the
  // order posted; nothing when the table is closed or did not open.
  void saveOrder(const UserOrderRow& row);
  void saveProxyOrder(const OrderRow& row);
  // Returns once every save posted before is written. Any thread.
  void flushSaves();
  bool isOpen() const { return m_orders != nullptr; }
  const std::string& folder() const { return m_folder; }

  // After the server accepted a new password: the old key joins the
  // encrypted record of earlier keys (written first), then each file is
  // re-keyed on its own (CDBBase::Rekey). A crash in between leaves every
  // file readable under the old or the new key, and the next open finds the
  // old key in the record and finishes the work.
  bool rekey(const std::string& newKey);

  CDBOrder* orders() const { return m_orders.get(); }
  CDBProxyOrder* proxyOrders() const { return m_proxyOrders.get(); }
  CDBStrategy* strategies() const { return m_strategies.get(); }
  CDBUser* users() const { return m_users.get(); }
  // The one table that copy workers write too (it has its own lock).
  CDBCopyLedger* copyLedger() const { return m_copyLedger.get(); }
  // The copy ledger's file is there but neither the current key nor an
  // earlier one reads it (or it is damaged): it stays closed and untouched.
  bool copyLedgerLocked() const;
  // Opens a locked ledger with the key of an earlier password and re-keys it
  // to the current one; false (still locked) when that key does not read it.
  bool unlockCopyLedger(const std::string& oldKey);
  // Gives a locked ledger up knowingly: moved aside, a fresh one created.
  bool renewCopyLedger();

  // Texts for the user about the last open or re-key (files moved aside,
  // files that could not be opened); taken once.
  std::vector<std::string> takeNotices();

 private:
  std::vector<CDBBase*> tables() const;
  void noteOutcome(const CDBBase& table, const char* file);

  std::string m_folder;
  std::string m_key;
  // Stopped (everything written) by close() before the tables close.
  std::unique_ptr<TableWriter> m_writer;
  std::unique_ptr<CDBOrder> m_orders;
  std::unique_ptr<CDBProxyOrder> m_proxyOrders;
  std::unique_ptr<CDBStrategy> m_strategies;
  std::unique_ptr<CDBUser> m_users;
  std::unique_ptr<CDBCopyLedger> m_copyLedger;
  std::vector<std::string> m_notices;
};

}  // namespace velmora::store
