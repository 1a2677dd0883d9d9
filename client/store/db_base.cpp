#define SQLITE_HAS_CODEC 1
#include "client/store/db_base.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "client/store/db_files.h"
#include "client/store/table_writer.h"
#include "client/store/wal_checkpointer.h"

namespace velmora::store {

namespace {

constexpr int kBusyTimeoutMs = 2000;
// The log's size (pages) at which it is copied back into the file: SQLite's
// own default; past many times that, a commit copies it back itself.
constexpr int kCheckpointPages = 1000;
constexpr int kInlineCheckpointPages = 8 * kCheckpointPages;
constexpr const char* kRekeySuffix = ".rekey";

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    m_rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
  }
  ~Statement() { sqlite3_finalize(m_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return m_rc == SQLITE_OK && m_stmt != nullptr; }
  sqlite3_stmt* get() const { return m_stmt; }

 private:
  sqlite3_stmt* m_stmt = nullptr;
  int m_rc = SQLITE_ERROR;
};

bool bindAll(sqlite3_stmt* stmt, std::span<const DbValue> values) {
  if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(values.size())) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    int rc = std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, long long>) {
            return sqlite3_bind_int64(stmt, index, v);
          } else {
            return sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          }
        },
        values[i]);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

// Runs a statement without values; the first column of each row goes to `rows`.
int runSimple(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
  Statement s(db, sql);
  if (!s.prepared()) return sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errcode(db) : SQLITE_ERROR;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    if (rows) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
      rows->emplace_back(text ? text : "");
    }
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool isBadFileCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Opens and keys `path`; the first read proves the key. SQLITE_OK or the code.
int openKeyed(const std::string& path, const std::string& key, bool create, sqlite3** out) {
  *out = nullptr;
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // No key: a plain file (measurements only).
    if (!key.empty()) rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  }
  if (rc == SQLITE_OK) rc = runSimple(db, "SELECT count(*) FROM sqlite_master;");
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return rc;
  }
  *out = db;
  return SQLITE_OK;
}

// Reads every page: a truncated or damaged file fails here.
bool quickCheck(sqlite3* db) {
  std::vector<std::string> rows;
  return runSimple(db, "PRAGMA quick_check;", &rows) == SQLITE_OK && rows.size() == 1 && rows[0] == "ok";
}

std::string describe(int rc) {
  return std::string(sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
}

}  // namespace

CDBBase::Use::Use(const CDBBase& table) : m_table(table) {
  // Only the outermost use waits: an inner one would wait for a writer that
  // waits for this very hold.
  if (table.m_user.load() != std::this_thread::get_id() && table.m_writer && !table.m_writer->onWriterThread()) {
    table.m_writer->flush();
  }
  table.m_useLock.lock();
  if (table.m_useDepth++ == 0) table.m_user = std::this_thread::get_id();
}

CDBBase::Use::~Use() {
  if (--m_table.m_useDepth == 0) m_table.m_user = std::thread::id();
  m_table.m_useLock.unlock();
}

CDBBase::CDBBase(std::string path, std::string key, std::vector<std::string> previousKeys, Journal journal,
                 WhenUnreadable whenUnreadable)
    : m_path(std::move(path)),
      m_key(std::move(key)),
      m_previousKeys(std::move(previousKeys)),
      m_journal(journal),
      m_whenUnreadable(whenUnreadable) {
  Open();
}

CDBBase::~CDBBase() {
  close();
}

void CDBBase::close() {
  // The second connection goes first: the last one to close empties the log.
  m_checkpointer.reset();
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

int CDBBase::logCommitted(void* self, sqlite3* db, const char* name, int pages) {
  auto& table = *static_cast<CDBBase*>(self);
  if (pages < kCheckpointPages) return SQLITE_OK;
  // Runs on the committing thread, inside the table's hold.
  if (!table.m_checkpointer) {
    table.m_checkpointer = std::make_unique<WalCheckpointer>(
        table.m_path, [path = table.m_path, key = table.m_connectionKey]() -> sqlite3* {
          sqlite3* second = nullptr;
          if (openKeyed(path, key, false, &second) != SQLITE_OK) return nullptr;
          runSimple(second, "PRAGMA synchronous=FULL;");
          return second;
        });
  }
  if (table.m_checkpointer->usable() && pages < kInlineCheckpointPages) {
    table.m_checkpointer->request();
    return SQLITE_OK;
  }
  sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

bool CDBBase::configure(std::string& error) {
  std::vector<std::string> mode;
  bool wal = m_journal != Journal::Rollback;
  int rc = runSimple(m_db, wal ? "PRAGMA journal_mode=WAL;" : "PRAGMA journal_mode=DELETE;", &mode);
  // A file another program is reading cannot switch to the log: it keeps its
  // rollback journal this session, as safe and only slower, rather than closing.
  const bool keptJournal =
      wal && ((rc & 0xff) == SQLITE_BUSY || (rc == SQLITE_OK && (mode.empty() || mode[0] != "wal")));
  if (keptJournal) rc = SQLITE_OK;
  if (rc == SQLITE_OK) rc = runSimple(m_db, "PRAGMA synchronous=FULL;");
  if (rc != SQLITE_OK || (!keptJournal && (mode.size() != 1 || mode[0] != (wal ? "wal" : "delete")))) {
    error = "cannot set the journal mode: " + describe(rc);
    return false;
  }
  // Takes the place of SQLite's own copy back at the end of a commit.
  if (m_journal == Journal::WriteAheadCopiedApart && !keptJournal) sqlite3_wal_hook(m_db, &CDBBase::logCommitted, this);
  return true;
}

bool CDBBase::openWithKey(const std::string& path, const std::string& key, bool create, std::string& error) {
  int rc = openKeyed(path, key, create, &m_db);
  if (rc != SQLITE_OK) {
    error = describe(rc);
    return false;
  }
  if (!configure(error)) {
    close();
    return false;
  }
  m_connectionKey = key;
  return true;
}

bool CDBBase::Open() {
  Use hold(*this);
  m_outcome = OpenOutcome::NotOpen;
  m_problem.clear();
  m_movedTo.clear();
  close();
  if (m_path.empty()) return false;

  // A re-key that was interrupted left its copy; the file itself is whole.
  removeFileAndJournal(m_path + kRekeySuffix);

  // Another process of the same account may create or move the file at the
  // same moment: a lost race starts over.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto step = openOnce();
    if (step != Step::Raced) return step == Step::Done;
    m_problem.clear();
    m_movedTo.clear();
  }
  m_problem = "the file kept changing while it was opened";
  return false;
}

CDBBase::Step CDBBase::createFresh(OpenOutcome outcome) {
  // Made whole under a private name, then put in place only if no file is
  // there yet: nobody ever sees an empty or unkeyed file at the path.
  const std::string fresh = m_path + ".new-" + std::to_string(::getpid());
  removeFileAndJournal(fresh);
  std::string error;
  // One write puts the keyed first page on disk.
  bool made = createOwnerOnlyFile(fresh) && openWithKey(fresh, m_key, true, error) &&
              Execute("CREATE TABLE velmora_init (x);") && Execute("DROP TABLE velmora_init;");
  close();
  if (!made || !syncFile(fresh)) {
    removeFileAndJournal(fresh);
    m_problem += (m_problem.empty() ? "" : "; ") + std::string("cannot create the file: ") + error;
    return Step::Failed;
  }
  if (!placeFile(fresh, m_path)) {
    bool raced = errno == EEXIST;
    removeFileAndJournal(fresh);
    if (raced) return Step::Raced;
    m_problem += (m_problem.empty() ? "" : "; ") + std::string("cannot create the file");
    return Step::Failed;
  }
  if (!openWithKey(m_path, m_key, false, error)) {
    m_problem += (m_problem.empty() ? "" : "; ") + error;
    return Step::Failed;
  }
  m_outcome = outcome;
  return Step::Done;
}

CDBBase::Step CDBBase::moveAsideAndCreate(const std::string& reason) {
  auto moved = moveFileAside(m_path);
  if (!moved) {
    if (errno == ENOENT) return Step::Raced;  // someone else moved it first
    m_problem = reason + "; moving it aside failed";
    return Step::Failed;
  }
  m_movedTo = *moved;
  m_problem = reason;
  return createFresh(OpenOutcome::MovedAside);
}

CDBBase::Step CDBBase::unreadable(const std::string& reason) {
  if (m_whenUnreadable == WhenUnreadable::MoveAside) return moveAsideAndCreate(reason);
  m_problem = reason;
  m_outcome = OpenOutcome::Locked;
  return Step::Failed;
}

bool CDBBase::unlock(const std::string& oldKey) {
  Use hold(*this);
  if (m_outcome != OpenOutcome::Locked || oldKey.empty()) return false;
  if (std::find(m_previousKeys.begin(), m_previousKeys.end(), oldKey) == m_previousKeys.end()) {
    m_previousKeys.push_back(oldKey);
  }
  bool opened = Open();
  if (!opened && m_outcome != OpenOutcome::Locked) {
    // Not the file's fault this time (busy, I/O): still not to be replaced.
    m_outcome = OpenOutcome::Locked;
  }
  return opened;
}

bool CDBBase::renew() {
  Use hold(*this);
  if (m_outcome != OpenOutcome::Locked) return false;
  std::string reason = m_problem;
  m_movedTo.clear();
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto step =
        inspectFile(m_path) == FileKind::Missing ? createFresh(OpenOutcome::Created) : moveAsideAndCreate(reason);
    if (step == Step::Done) return true;
    if (step == Step::Failed) {
      m_outcome = OpenOutcome::Locked;
      return false;
    }
  }
  m_outcome = OpenOutcome::Locked;
  return false;
}

CDBBase::Step CDBBase::openOnce() {
  auto kind = inspectFile(m_path);
  if (kind == FileKind::Missing) {
    // A journal or log without its file would be played back into the new one.
    for (const char* companion : {"-journal", "-wal"}) {
      if (inspectFile(m_path + companion) != FileKind::Missing) moveFileAside(m_path + companion);
    }
    ::unlink((m_path + "-shm").c_str());
    return createFresh(OpenOutcome::Created);
  }
  if (kind == FileKind::Unreadable) {
    m_problem = "cannot read the file";
    return Step::Failed;
  }
  if (kind == FileKind::Empty) return moveAsideAndCreate(describeKind(kind));  // nothing in it to keep
  makeOwnerOnly(m_path);

  std::vector<const std::string*> keys{&m_key};
  for (const auto& k : m_previousKeys) {
    if (k != m_key) keys.push_back(&k);
  }
  for (const std::string* key : keys) {
    int rc = openKeyed(m_path, *key, false, &m_db);
    if (isBadFileCode(rc)) continue;  // another key, or not ours at all
    if ((rc & 0xff) == SQLITE_CANTOPEN && inspectFile(m_path) == FileKind::Missing) return Step::Raced;
    if (rc != SQLITE_OK) {
      // Busy, no permission, I/O: not the file's fault; it is left alone.
      m_problem = describe(rc);
      return Step::Failed;
    }
    std::string error;
    if (!quickCheck(m_db)) {
      close();
      return unreadable("文件已损坏（完整性检查未通过）");
    }
    if (!configure(error)) {
      close();
      m_problem = error;
      return Step::Failed;
    }
    m_connectionKey = *key;
    if (key == &m_key) {
      m_outcome = OpenOutcome::Opened;
      return Step::Done;
    }
    // Read with an earlier password's key: carried over to the current one.
    std::string target = m_key;
    if (!Rekey(target)) {
      m_problem = "re-keying to the current key failed; the file stays under the earlier key";
      m_outcome = OpenOutcome::Opened;
      return isOpen() ? Step::Done : Step::Failed;
    }
    m_outcome = OpenOutcome::Rekeyed;
    return Step::Done;
  }
  return unreadable(describeKind(kind));
}

bool CDBBase::Execute(std::string_view sql, std::span<const DbValue> values, const RowCallback& onRow) {
  Use hold(*this);
  if (!m_db) return false;
  Statement s(m_db, sql);
  if (!s.prepared() || !bindAll(s.get(), values)) return false;
  DbRow row;
  int n = sqlite3_column_count(s.get());
  row.names.resize(n);
  row.values.resize(n);
  for (int i = 0; i < n; ++i) row.names[i] = sqlite3_column_name(s.get(), i);
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    if (!onRow) continue;
    for (int i = 0; i < n; ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
      int bytes = sqlite3_column_bytes(s.get(), i);
      row.values[i].assign(text ? text : "", text ? static_cast<std::size_t>(bytes) : 0);
    }
    onRow(row);
  }
  return rc == SQLITE_DONE;
}

int CDBBase::changes() const {
  Use hold(*this);
  return m_db ? sqlite3_changes(m_db) : 0;
}

bool CDBBase::inTransaction(const std::function<bool()>& work) {
  Use hold(*this);
  if (!m_db) return false;
  if (sqlite3_get_autocommit(m_db) == 0) {
    // A batch of the writer: this work alone is taken back when it fails.
    if (!Execute("SAVEPOINT work;")) return false;
    bool ok = work();
    if (!ok) Execute("ROLLBACK TO work;");
    return Execute("RELEASE work;") && ok;
  }
  if (!Execute("BEGIN IMMEDIATE;")) return false;
  bool ok = work();
  if (ok && Execute("COMMIT;")) return true;
  Execute("ROLLBACK;");
  return false;
}

bool CDBBase::DeleteAll() {
  return Execute("DELETE FROM \"" + m_tableName + "\";");
}

bool CDBBase::isColumn(std::string_view name, std::span<const char* const> columns) const {
  return std::any_of(columns.begin(), columns.end(), [&](const char* c) { return name == c; });
}

std::string CDBBase::orderAndPage(std::span<const char* const> columns, const std::string& orderColumn, bool ascending,
                                  bool* valid) const {
  *valid = orderColumn.empty() || isColumn(orderColumn, columns);
  std::string tail;
  if (!orderColumn.empty() && *valid) tail += " ORDER BY \"" + orderColumn + "\"" + (ascending ? " ASC" : " DESC");
  return tail + " LIMIT ? OFFSET ?;";
}

bool CDBBase::Rekey(const std::string& newKey) {
  Use hold(*this);
  if (!m_db) return false;
  const std::string copy = m_path + kRekeySuffix;
  removeFileAndJournal(copy);
  if (!createOwnerOnlyFile(copy)) return false;
  // Everything into the file first: the log must not outlive the file it
  // belongs to once the copy is renamed over it.
  m_checkpointer.reset();
  if (m_journal != Journal::Rollback && runSimple(m_db, "PRAGMA wal_checkpoint(TRUNCATE);") != SQLITE_OK) {
    removeFileAndJournal(copy);
    return false;
  }

  bool exported = Execute("ATTACH DATABASE ? AS rekeyed KEY ?;", {copy, newKey});
  if (exported) {
    exported = Execute("SELECT sqlcipher_export('rekeyed');");
    exported = Execute("DETACH DATABASE rekeyed;") && exported;
  }
  long long before = -1;
  if (exported && !m_tableName.empty()) {
    Execute("SELECT count(*) FROM \"" + m_tableName + "\";", {},
            [&](const DbRow& row) { before = std::atoll(row.values[0].c_str()); });
  }
  // The copy must read back whole under the new key before it replaces anything.
  sqlite3* check = nullptr;
  bool verified = exported && openKeyed(copy, newKey, false, &check) == SQLITE_OK && quickCheck(check);
  if (verified && !m_tableName.empty()) {
    long long after = -2;
    std::string sql = "SELECT count(*) FROM \"" + m_tableName + "\";";
    Statement s(check, sql);
    if (s.prepared() && sqlite3_step(s.get()) == SQLITE_ROW) after = sqlite3_column_int64(s.get(), 0);
    verified = after == before;
  }
  sqlite3_close_v2(check);
  if (!verified || !syncFile(copy)) {
    removeFileAndJournal(copy);
    return false;
  }

  std::string oldKey = m_connectionKey;
  close();
  // The last connection's close empties and removes the log; one still there
  // (another connection) would belong to the old file.
  if (m_journal != Journal::Rollback && inspectFile(m_path + "-wal") != FileKind::Missing) {
    removeFileAndJournal(copy);
    std::string error;
    openWithKey(m_path, oldKey, false, error);
    return false;
  }
  if (!replaceFile(copy, m_path)) {
    removeFileAndJournal(copy);
    std::string error;
    openWithKey(m_path, oldKey, false, error);
    return false;
  }
  m_key = newKey;
  std::string error;
  if (!openWithKey(m_path, m_key, false, error)) {
    m_problem = "cannot reopen after re-keying: " + error;
    return false;
  }
  return true;
}

}  // namespace velmora::store
