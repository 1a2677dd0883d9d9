#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "client/store/copy_records.h"
#include "client/store/db_base.h"

namespace velmora::store {

// File "DL": table CopyLedger (one row per copied fill), table CopyGuard
// (guard settings by strategy id, beside the Strategy table so that its
// stored form stays as it is) and table CopyShadow. Unlike the other tables, the copy
// workers write here: every operation, the re-key included, holds the
// table's own lock. A file that no key reads is kept as it is (Locked), never
// replaced by an empty ledger behind the operator's back: an empty ledger
// would let every fill the server reports again be copied again.
class CDBCopyLedger final : public CDBBase {
 public:
  CDBCopyLedger(std::string path, std::string key, std::vector<std::string> previousKeys = {});

  bool CreateTable() override;
  bool DeleteAll() override;
  // False when the key is already there (nothing changed) or on failure.
  // Rows inserted from several threads at once share one commit (and its
  // sync): each call still returns only once its own row is committed. Not
  // from inside a transaction of this table.
  bool Insert(const CopyRecord& row);
  // Inserts waiting for the commit under way to take theirs along.
  std::size_t waitingInserts() const;
  // Every column but the key; false when no row has the key.
  bool Update(const CopyRecord& row);
  bool SelectAll(std::vector<CopyRecord>& out);

  bool SaveGuard(const CopyGuardRow& row);
  bool SelectGuards(std::vector<CopyGuardRow>& out);

  // The customers whose binding runs in shadow mode (table CopyShadow).
  bool SaveShadow(const std::string& customer, bool on);
  bool SelectShadow(std::vector<std::string>& out);

  bool RekeyLocked(const std::string& newKey);
  // unlock() and renew() under the lock, the tables made afterwards.
  bool UnlockLocked(const std::string& oldKey);
  bool RenewLocked();

 private:
  struct WaitingInsert {
    const CopyRecord* row;
    bool done = false;
    bool inserted = false;
  };
  bool insertOne(const CopyRecord& row);
  // Commits what waits (the caller's row among it) in one transaction.
  void commitWaiting();

  std::mutex m_lock;
  mutable std::mutex m_groupLock;
  std::condition_variable m_groupDone;
  std::deque<WaitingInsert*> m_waiting;  // guarded by m_groupLock
  bool m_committing = false;             // guarded by m_groupLock
};

}  // namespace velmora::store
