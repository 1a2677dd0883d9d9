#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;

namespace velmora::store {

class TableWriter;
class WalCheckpointer;

// One result row: column names and values (NULL reads as empty text).
struct DbRow {
  std::vector<std::string> names;
  std::vector<std::string> values;
};
using RowCallback = std::function<void(const DbRow&)>;

// A bound statement parameter: text (stored with its exact bytes, NUL
// bytes included) or an integer.
using DbValue = std::variant<std::string_view, long long>;

// How an open went, for the owner's messages.
enum class OpenOutcome {
  NotOpen,     // empty path, or a failure that left the file alone (see problem())
  Created,     // no file yet: created and keyed
  Opened,      // the current key reads it
  Rekeyed,     // only a previous key read it; re-keyed to the current key
  MovedAside,  // no key read it, or it is damaged: moved aside, a fresh one created
  Locked,      // no key read it, or it is damaged, and the table keeps such a
               // file: left as it is, closed, until unlock() or renew()
};

// What an open does with a file that no key reads or that is damaged.
enum class WhenUnreadable {
  MoveAside,  // keep it beside under another name and start a fresh one
  Keep,       // leave it in place and stay closed: its rows must not be
              // silently replaced by an empty table
};

// One SQLCipher database file holding one table. The GUI thread uses it,
// and the table's writer (TableWriter) when it has one: every operation
// holds the table for its whole run, after the writes posted before it.
//
// Keying: a new file is keyed with sqlite3_key before its first statement;
// every open is checked with a first read and a quick check, so a wrong key
// or a damaged file is found here and not by every later statement failing.
// Journal: the rollback journal with synchronous=FULL, so that a commit that
// returned survives a kill and a power loss, and each table stays one file
// that can be moved or replaced with a rename. A table written all day long
// (the orders, the copy orders, the copy ledger) takes the write-ahead log
// instead (still synchronous=FULL: one sync per commit instead of several);
// its "-wal" and "-shm" move, go and are emptied into the file together
// with it. A table whose commits an order waits for (the copy ledger) has
// its log copied back into the file on a thread of its own (WalCheckpointer),
// so that no such commit also pays for that copy and its syncs.
enum class Journal { Rollback, WriteAhead, WriteAheadCopiedApart };

class CDBBase {
 public:
  // Opens (or creates) `path` with `key`; a file that `key` cannot read is
  // tried with each of `previousKeys` and re-keyed to `key` when one reads it.
  // An empty key means a plain, unencrypted file: for measurements only
  // (OrderDatabases refuses it).
  CDBBase(std::string path, std::string key, std::vector<std::string> previousKeys = {},
          Journal journal = Journal::Rollback, WhenUnreadable whenUnreadable = WhenUnreadable::MoveAside);
  virtual ~CDBBase();
  CDBBase(const CDBBase&) = delete;
  CDBBase& operator=(const CDBBase&) = delete;

  virtual bool DeleteAll();
  virtual bool CreateTable() = 0;

  bool Open();
  bool isOpen() const { return m_db != nullptr; }
  OpenOutcome outcome() const { return m_outcome; }
  // Where a damaged file went (MovedAside) and why, or why the open failed.
  const std::string& movedTo() const { return m_movedTo; }
  const std::string& problem() const { return m_problem; }
  const std::string& path() const { return m_path; }
  const std::string& tableName() const { return m_tableName; }

  // Runs one statement; each value is bound to its "?", in order.
  bool Execute(std::string_view sql, std::span<const DbValue> values = {}, const RowCallback& onRow = {});
  bool Execute(std::string_view sql, std::initializer_list<DbValue> values, const RowCallback& onRow = {}) {
    return Execute(sql, std::span<const DbValue>(values.begin(), values.size()), onRow);
  }
  // Rows changed by the last statement.
  int changes() const;

  // Runs `work` in one write transaction: committed when it returns true,
  // rolled back otherwise. Returns work's result and the commit's. Inside a
  // transaction already, `work` gets a savepoint of its own.
  bool inTransaction(const std::function<bool()>& work);

  // Where saves of this table are posted (see TableWriter); null: none.
  // Set while no other thread uses the table.
  void setWriter(TableWriter* writer) { m_writer = writer; }
  TableWriter* writer() const { return m_writer; }

  // Every row deleted, then `rows` inserted, in one transaction: a crash in
  // between leaves the old rows. A row that fails to insert (a repeated key)
  // is skipped and reported by a false result.
  template <class Table, class Row>
  static bool replaceAllRows(Table& table, const std::vector<Row>& rows) {
    bool all = true;
    bool committed = table.inTransaction([&] {
      if (!table.DeleteAll()) return false;
      for (const auto& row : rows) all = table.Insert(row) && all;
      return true;
    });
    return committed && all;
  }

  // Gives the file the key `newKey`: exports into a fresh keyed file beside
  // it, checks that one, then renames it over the old file. A crash at any
  // moment leaves the old file under the old key or the new file under the
  // new key, never a mix. False (the old file and key kept) on failure.
  bool Rekey(const std::string& newKey);

  // A Locked file: tries `oldKey` (an earlier password's) and, when it reads
  // the file, re-keys it to the current key. False (still Locked) otherwise.
  bool unlock(const std::string& oldKey);
  // A Locked file, knowingly given up: moved aside, a fresh one created.
  bool renew();

 protected:
  // Held for one whole operation: the writes posted to the table's writer
  // go first, then the connection is this thread's until it is released.
  class Use {
   public:
    explicit Use(const CDBBase& table);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    const CDBBase& m_table;
  };

  void setTableName(std::string name) { m_tableName = std::move(name); }
  // True for a column name of the table (ORDER BY takes no bound parameter).
  bool isColumn(std::string_view name, std::span<const char* const> columns) const;
  // " ORDER BY col ASC|DESC LIMIT ? OFFSET ?" with its two values.
  std::string orderAndPage(std::span<const char* const> columns, const std::string& orderColumn, bool ascending,
                           bool* valid) const;

 private:
  enum class Step { Done, Failed, Raced };
  Step openOnce();
  Step createFresh(OpenOutcome outcome);
  Step moveAsideAndCreate(const std::string& reason);
  // moveAsideAndCreate, or Locked for a table that keeps such files.
  Step unreadable(const std::string& reason);
  bool openWithKey(const std::string& path, const std::string& key, bool create, std::string& error);
  bool configure(std::string& error);
  void close();
  // After each commit in WriteAheadCopiedApart, with the log's size in pages.
  static int logCommitted(void* self, sqlite3* db, const char* name, int pages);

  sqlite3* m_db = nullptr;
  std::string m_path;
  std::string m_key;            // the key the file should have
  std::string m_connectionKey;  // the key the open connection uses
  std::string m_tableName;
  std::vector<std::string> m_previousKeys;
  Journal m_journal = Journal::Rollback;
  WhenUnreadable m_whenUnreadable = WhenUnreadable::MoveAside;
  OpenOutcome m_outcome = OpenOutcome::NotOpen;
  TableWriter* m_writer = nullptr;
  // WriteAheadCopiedApart: made on the first commit that asks for it.
  std::unique_ptr<WalCheckpointer> m_checkpointer;
  mutable std::recursive_mutex m_useLock;
  mutable std::atomic<std::thread::id> m_user{};  // the thread holding m_useLock
  mutable int m_useDepth = 0;                     // guarded by m_useLock
  std::string m_movedTo;
  std::string m_problem;
};

}  // namespace velmora::store
