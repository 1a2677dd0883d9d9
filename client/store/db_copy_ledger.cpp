/*
 * Keeps a ledger of copied fills, guard limits for each strategy and the set of shadow-mode
 * customers in one keyed database file with a write-ahead journal. Every table operation takes
 * m_lock. Insert also batches concurrent callers: each queues a WaitingInsert under m_groupLock,
 * and a caller that finds no commit running drains the whole queue through commitWaiting while the
 * others sleep on m_groupDone until their entry is marked done. Rows whose state precedes a send
 * are written while an UrgentSyncs scope is held, and Update lowers the sync level for every other
 * row.
 */
#include "client/store/db_copy_ledger.h"

#include <algorithm>
#include <optional>

#include "client/records/text_ops.h"
#include "client/store/urgent_syncs.h"

namespace velmora::store {

namespace {

// Every numeric column comes back as text and is read back through this, including strategy,
// sendConfirmed and both timestamps.
long long readLong(const std::string& text) {
  return gateway::wire::readInteger(text);
}

// A row written before its order goes out reaches the disk before the order
// does, and the order waits for that sync.
bool precedesSend(const CopyRecord& r) {
  // Example: state "replaced" with sendConfirmed false counts, while "replaced" with it true, or
  // any state other than "planned", does not.
  return r.state == "planned" || (r.state == "replaced" && !r.sendConfirmed);
}

}  // namespace

CDBCopyLedger::CDBCopyLedger(std::string path, std::string key, std::vector<std::string> previousKeys)
    : CDBBase(std::move(path), std::move(key), std::move(previousKeys), Journal::WriteAheadCopiedApart,
              WhenUnreadable::Keep) {
  setTableName("CopyLedger");
  // UnlockLocked and RenewLocked call this again after reopening the file, so that a new file gets
  // its tables too.
  CreateTable();
}

bool CDBCopyLedger::CreateTable() {
  std::lock_guard lock(m_lock);
  // The key (customer, customerOid, fnum) allows one row per customer order and fill number, and
  // insertOne turns a second insert of the same triple into a no-op.
  bool ledger = Execute(
      "CREATE TABLE IF NOT EXISTS CopyLedger (customer TEXT NOT NULL, customerOid TEXT NOT NULL, fnum TEXT NOT NULL, "
      "strategy INTEGER, code TEXT, side TEXT, priceType TEXT, price TEXT, quantity TEXT, points TEXT, state TEXT, cid "
      "TEXT, "
      "oid TEXT, orderText TEXT, note TEXT, sendConfirmed INTEGER, createdMs INTEGER, updatedMs INTEGER, "
      "PRIMARY KEY (customer, customerOid, fnum));");
  bool guards = Execute(
      "CREATE TABLE IF NOT EXISTS CopyGuard (strategy INTEGER NOT NULL, maxSlippageTicks INTEGER, "
      "maxFillAgeSeconds INTEGER, PRIMARY KEY (strategy));");
  bool shadow = Execute("CREATE TABLE IF NOT EXISTS CopyShadow (customer TEXT NOT NULL, PRIMARY KEY (customer));");
  // All three statements have already run, so a failure in the first does not stop the other two
  // tables from being made.
  return ledger && guards && shadow;
}

bool CDBCopyLedger::DeleteAll() {
  std::lock_guard lock(m_lock);
  return Execute("DELETE FROM CopyLedger;");
}

bool CDBCopyLedger::Insert(const CopyRecord& r) {
  // `me` lives on this frame while m_waiting holds its address, and the loop below does not return
  // until commitWaiting has marked it done, so the pointer stays valid for the whole time it is
  // queued.
  WaitingInsert me{&r};
  std::unique_lock group(m_groupLock);
  m_waiting.push_back(&me);
  // Example: A and B insert together, and A starts a commit. If B queued before A swapped the
  // queue, B wakes up to find its row done. Otherwise B wakes, finds no commit running and commits
  // its own batch.
  while (!me.done) {
    if (m_committing) {
      // A commit is under way: the next one takes this row along.
      m_groupDone.wait(group);
      continue;
    }
    m_committing = true;
    // The group lock is released during the commit, so that rows arriving in the meantime can
    // queue for the next batch.
    group.unlock();
    commitWaiting();
    group.lock();
    m_committing = false;
    // This wakes every waiter: those whose rows were in the batch return, and one of the rest
    // becomes the next committer.
    m_groupDone.notify_all();
  }
  return me.inserted;
}

std::size_t CDBCopyLedger::waitingInserts() const {
  std::lock_guard group(m_groupLock);
  return m_waiting.size();
}

void CDBCopyLedger::commitWaiting() {
  std::deque<WaitingInsert*> batch;
  {
    std::lock_guard group(m_groupLock);
    // The swap takes exactly the rows queued so far and leaves m_waiting empty for later arrivals.
    batch.swap(m_waiting);
  }
  std::lock_guard lock(m_lock);
  std::optional<UrgentSyncs::Scope> urgent;
  // A single row that precedes a send makes the whole batch urgent, because all of its rows share
  // one commit.
  if (std::any_of(batch.begin(), batch.end(), [](const WaitingInsert* w) { return precedesSend(*w->row); })) {
    urgent.emplace(UrgentSyncs::process());
  }
  bool committed = false;
  // A lone row is written directly, without the outer transaction.
  if (batch.size() == 1) {
    batch.front()->inserted = insertOne(*batch.front()->row);
    committed = true;
  } else {
    // Each row in a savepoint of its own: one refused takes no other back.
    committed = inTransaction([&] {
      // The outer lambda returns true even when some rows were refused, so the rows that did go in
      // are still committed.
      for (WaitingInsert* w : batch) w->inserted = inTransaction([&] { return insertOne(*w->row); });
      return true;
    });
  }
  std::lock_guard group(m_groupLock);
  for (WaitingInsert* w : batch) {
    // If the outer commit failed, every row reports false, including those whose own insert
    // succeeded.
    w->inserted = committed && w->inserted;
    w->done = true;
  }
}

bool CDBCopyLedger::insertOne(const CopyRecord& r) {
  // OR IGNORE: a repeated key is an answer, not an error.
  bool ok = Execute(
      "INSERT OR IGNORE INTO CopyLedger (customer, customerOid, fnum, strategy, code, side, priceType, price, "
      "quantity, points, state, cid, oid, orderText, note, sendConfirmed, createdMs, updatedMs) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
      {r.customer, r.customerOid, r.fnum, static_cast<long long>(r.strategy), r.code, r.side, r.priceType, r.price,
       r.quantity, r.points, r.state, r.cid, r.oid, r.order, r.note, static_cast<long long>(r.sendConfirmed),
       r.createdMs, r.updatedMs});
  // A duplicate key leaves ok true, but changes() is then 0, so an ignored row returns false.
  return ok && changes() == 1;
}

bool CDBCopyLedger::Update(const CopyRecord& r) {
  std::lock_guard lock(m_lock);
  // A record of what already happened rides on the next sync of a row that
  // precedes a send: a power cut can only take it back to an earlier state,
  // which the next start settles without sending anything again.
  const bool urgent = precedesSend(r);
  std::optional<UrgentSyncs::Scope> inFlight;
  if (urgent) inFlight.emplace(UrgentSyncs::process());
  // Only non-urgent rows get the lighter sync. Urgent ones run at the level already in force, and
  // FULL is restored below whether or not the update matched.
  if (!urgent) Execute("PRAGMA synchronous=NORMAL;");
  bool ok = Execute(
      "UPDATE CopyLedger SET strategy = ?, code = ?, side = ?, priceType = ?, price = ?, quantity = ?, points = ?, "
      "state = ?, "
      "cid = ?, oid = ?, orderText = ?, note = ?, sendConfirmed = ?, createdMs = ?, updatedMs = ? "
      "WHERE customer = ? AND customerOid = ? AND fnum = ?;",
      {static_cast<long long>(r.strategy), r.code, r.side, r.priceType, r.price, r.quantity, r.points, r.state, r.cid,
       r.oid, r.order, r.note, static_cast<long long>(r.sendConfirmed), r.createdMs, r.updatedMs, r.customer,
       r.customerOid, r.fnum});
  // A key with no matching row runs without error but changes nothing, which gives false.
  bool changed = ok && changes() == 1;
  if (!urgent) Execute("PRAGMA synchronous=FULL;");
  return changed;
}

bool CDBCopyLedger::SelectAll(std::vector<CopyRecord>& out) {
  std::lock_guard lock(m_lock);
  out.clear();
  // Rows with equal createdMs come back in insertion order because of the rowid tie-break.
  return Execute(
      "SELECT customer, customerOid, fnum, strategy, code, side, priceType, price, quantity, points, state, cid, "
      "oid, "
      "orderText, note, sendConfirmed, createdMs, updatedMs FROM CopyLedger ORDER BY createdMs, rowid;",
      {}, [&](const DbRow& row) {
        const auto& v = row.values;
        CopyRecord r;
        r.customer = v[0];
        r.customerOid = v[1];
        r.fnum = v[2];
        r.strategy = static_cast<int>(readLong(v[3]));
        r.code = v[4];
        r.side = v[5];
        r.priceType = v[6];
        r.price = v[7];
        r.quantity = v[8];
        r.points = v[9];
        r.state = v[10];
        r.cid = v[11];
        r.oid = v[12];
        r.order = v[13];
        r.note = v[14];
        r.sendConfirmed = readLong(v[15]) != 0;
        r.createdMs = readLong(v[16]);
        r.updatedMs = readLong(v[17]);
        out.push_back(std::move(r));
      });
}

bool CDBCopyLedger::SaveGuard(const CopyGuardRow& r) {
  std::lock_guard lock(m_lock);
  // OR REPLACE keeps one row per strategy, and saving again overwrites its limits.
  return Execute("INSERT OR REPLACE INTO CopyGuard (strategy, maxSlippageTicks, maxFillAgeSeconds) VALUES (?, ?, ?);",
                 {static_cast<long long>(r.strategy), static_cast<long long>(r.maxSlippageTicks),
                  static_cast<long long>(r.maxFillAgeSeconds)});
}

bool CDBCopyLedger::SelectGuards(std::vector<CopyGuardRow>& out) {
  std::lock_guard lock(m_lock);
  out.clear();
  return Execute("SELECT strategy, maxSlippageTicks, maxFillAgeSeconds FROM CopyGuard ORDER BY strategy;", {},
                 [&](const DbRow& row) {
                   out.push_back({static_cast<int>(readLong(row.values[0])), static_cast<int>(readLong(row.values[1])),
                                  static_cast<int>(readLong(row.values[2]))});
                 });
}

bool CDBCopyLedger::SaveShadow(const std::string& customer, bool on) {
  std::lock_guard lock(m_lock);
  // Turning on a customer that is already present is ignored and still succeeds. Deleting an
  // absent customer also succeeds.
  if (on) return Execute("INSERT OR IGNORE INTO CopyShadow (customer) VALUES (?);", {customer});
  return Execute("DELETE FROM CopyShadow WHERE customer = ?;", {customer});
}

bool CDBCopyLedger::SelectShadow(std::vector<std::string>& out) {
  std::lock_guard lock(m_lock);
  out.clear();
  return Execute("SELECT customer FROM CopyShadow ORDER BY customer;", {},
                 [&](const DbRow& row) { out.push_back(row.values[0]); });
}

bool CDBCopyLedger::RekeyLocked(const std::string& newKey) {
  std::lock_guard lock(m_lock);
  // The re-key runs under m_lock, so no copy worker writes while the key changes.
  return Rekey(newKey);
}

bool CDBCopyLedger::UnlockLocked(const std::string& oldKey) {
  {
    // The scope closes before CreateTable because CreateTable takes m_lock itself, and std::mutex
    // is not recursive.
    std::lock_guard lock(m_lock);
    if (!unlock(oldKey)) return false;
  }
  return CreateTable();
}

bool CDBCopyLedger::RenewLocked() {
  {
    // The same scoping as UnlockLocked applies: the lock is released before CreateTable locks it
    // again.
    std::lock_guard lock(m_lock);
    if (!renew()) return false;
  }
  return CreateTable();
}

}  // namespace velmora::store
