#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "client/store/copy_records.h"
#include "client/store/db_copy_ledger.h"

namespace velmora::replenish {

// (customer, customer order id, filled lots)
using CopyKey = std::tuple<std::string, std::string, std::string>;
CopyKey keyOf(const store::CopyRecord& record);

// The copy ledger as the engine uses it: the table's rows held in memory,
// every change committed to the table before it is visible. Any thread.
// With no table (or one that did not open) every write fails, so nothing is
// ever sent without its row.
class CopyLedger {
 public:
  using Listener = std::function<void(const store::CopyRecord&)>;

  explicit CopyLedger(store::CDBCopyLedger* table);

  bool durable() const;
  // The table's file, for the operator's messages.
  std::string filePath() const;
  // Reads the table again (after it was unlocked or renewed); the rows held
  // before are replaced. No job may be running on the ledger.
  void reload();
  // True when the key is in the ledger or claimed by a job not yet written;
  // otherwise claims it. Keeps two dispatches of one fill from racing.
  bool claim(const CopyKey& key);
  void release(const CopyKey& key);
  bool known(const CopyKey& key) const;

  // Committed first, then kept and told to the listener; false when the
  // commit failed (the row is then kept in memory only, marked by the caller).
  bool insert(const store::CopyRecord& record);
  bool update(const store::CopyRecord& record);
  std::optional<store::CopyRecord> find(const CopyKey& key) const;
  std::vector<store::CopyRecord> rows() const;

  // Called after each change, on the changing thread, outside the lock.
  void setListener(Listener listener);

  std::optional<store::CopyGuardRow> guardOf(int strategy) const;
  bool saveGuard(const store::CopyGuardRow& row);
  std::vector<store::CopyGuardRow> guards() const;

  std::set<std::string> shadowCustomers() const;
  bool saveShadow(const std::string& customer, bool on);

 private:
  void tell(const store::CopyRecord& record);

  store::CDBCopyLedger* m_table;
  mutable std::mutex m_lock;
  std::map<CopyKey, store::CopyRecord> m_rows;
  std::vector<CopyKey> m_order;  // insertion order for rows()
  std::set<CopyKey> m_claimed;
  std::map<int, store::CopyGuardRow> m_guards;
  std::set<std::string> m_shadow;
  Listener m_listener;
};

}  // namespace velmora::replenish
