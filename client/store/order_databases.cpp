/*
 * Opens and owns the five encrypted tables in one account's folder. The DO and DP saves go through
 * one TableWriter, and each table's open outcome becomes a notice for the user. open builds every
 * table with the current key plus the earlier keys from the PK record. close stops the writer
 * before any table is freed. rekey records the old key before re-keying each file. A copy ledger
 * that no key reads stays locked until unlockCopyLedger or renewCopyLedger is called.
 */
#include "client/store/order_databases.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <utility>

#include "client/store/db_files.h"
#include "client/store/previous_keys.h"

namespace velmora::store {

namespace {

// A save waits this long for others to share its commit: at a burst of
// fills that is one sync for several rows instead of one each.
constexpr std::chrono::milliseconds kSaveGather{50};

// Each level is created owner-only. An existing entry passes only when lstat, which does not
// follow links, shows a directory, so a symbolic link in its place fails.
bool makeOwnerFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns the last part of a path: "/a/b/c" gives "c". A path with no slash comes back whole.
std::string fileName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OrderDatabases::OrderDatabases() = default;
OrderDatabases::~OrderDatabases() {
  close();
}

bool OrderDatabases::isSafeFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::optional<std::string> OrderDatabases::buildProxyDataFolder(const std::string& dataDir, const std::string& user,
                                                                std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (!isSafeFolderName(user)) return fail("the user name is not usable as a folder name");
  if (dataDir.empty()) return fail("no data folder");
  std::error_code ignored;
  // Errors here are ignored; a dataDir that cannot be used shows up when the Velmora level below
  // fails.
  std::filesystem::create_directories(dataDir, ignored);
  std::string path = dataDir + "/Velmora";
  if (!makeOwnerFolder(path)) return fail("cannot create " + path);
  // dataDir "/d" with user "ann" makes /d/Velmora/ann, then /d/Velmora/ann/Proxy. chmod sets 0700
  // on both levels again even when they already existed, which the mode given to mkdir does not
  // do.
  for (const std::string& part : {user, std::string("Proxy")}) {
    path += "/" + part;
    if (!makeOwnerFolder(path)) return fail("cannot create " + path);
    ::chmod(path.c_str(), 0700);
  }
  return path;
}

// Only the tables that exist are listed, in the order DO, DP, DS, DU, DL. The list is empty while
// closed.
std::vector<CDBBase*> OrderDatabases::tables() const {
  std::vector<CDBBase*> all;
  for (CDBBase* t : std::initializer_list<CDBBase*>{m_orders.get(), m_proxyOrders.get(), m_strategies.get(),
                                                    m_users.get(), m_copyLedger.get()}) {
    if (t) all.push_back(t);
  }
  return all;
}

// Adds at most one notice per table: moved aside (naming the new file), locked (naming the full
// path), or not open. A table that opened adds nothing.
void OrderDatabases::noteOutcome(const CDBBase& table, const char* file) {
  if (table.outcome() == OpenOutcome::MovedAside) {
    m_notices.push_back(std::string("订单数据库文件“") + file + "”无法使用（" + table.problem() + "），已改名为“" +
                        fileName(table.movedTo()) + "”保留，并新建了空的数据库。");
  } else if (table.outcome() == OpenOutcome::Locked) {
    m_notices.push_back(std::string("复制记录文件“") + table.path() + "”无法读取（" + table.problem() +
                        "），复制不会开始。请用以前的密码打开它，或确认后新建复制记录。");
  } else if (!table.isOpen()) {
    m_notices.push_back(std::string("订单数据库文件“") + file + "”无法打开：" + table.problem());
  }
}

bool OrderDatabases::open(const std::string& folder, const std::string& key,
                          const std::vector<std::string>& extraPreviousKeys) {
  // Notices are not cleared here, so they gather until takeNotices is called.
  close();
  if (key.size() != kKeyLength) {
    m_notices.push_back("订单数据库无法打开：密钥无效");
    return false;
  }
  m_folder = folder;
  m_key = key;
  // Keys from the PK record come first, then the caller's extra keys. If the record is missing or
  // does not read under key, only extraPreviousKeys are tried.
  auto previous = readPreviousKeys(folder + "/" + kPreviousKeysFile, key);
  previous.insert(previous.end(), extraPreviousKeys.begin(), extraPreviousKeys.end());
  auto path = [&](const char* name) { return folder + "/" + name; };
  m_orders = std::make_unique<CDBOrder>(path("DO"), key, previous);
  m_proxyOrders = std::make_unique<CDBProxyOrder>(path("DP"), key, previous);
  m_strategies = std::make_unique<CDBStrategy>(path("DS"), key, previous);
  m_users = std::make_unique<CDBUser>(path("DU"), key, previous);
  m_copyLedger = std::make_unique<CDBCopyLedger>(path("DL"), key, previous);
  // Only DO and DP are given the writer.
  m_writer = std::make_unique<TableWriter>(kSaveGather);
  m_orders->setWriter(m_writer.get());
  m_proxyOrders->setWriter(m_writer.get());
  noteOutcome(*m_orders, "DO");
  noteOutcome(*m_proxyOrders, "DP");
  noteOutcome(*m_strategies, "DS");
  noteOutcome(*m_users, "DU");
  noteOutcome(*m_copyLedger, "DL");
  // Every table is built and reported even after an earlier one failed. The result is false when
  // any table is not open.
  bool all = true;
  for (CDBBase* t : tables()) all = t->isOpen() && all;
  return all;
}

void OrderDatabases::close() {
  // Everything posted is written before a file closes.
  if (m_writer) m_writer->stop();
  // Tables are freed only after the writer stopped, because posted writes hold raw table pointers.
  // The writer itself is released last.
  m_orders.reset();
  m_proxyOrders.reset();
  m_strategies.reset();
  m_users.reset();
  m_copyLedger.reset();
  m_writer.reset();
}

void OrderDatabases::saveOrder(const UserOrderRow& row) {
  if (!m_writer || !m_orders || !m_orders->isOpen()) return;
  // The row is copied into the task. The raw table pointer stays valid because close stops the
  // writer before it frees the tables.
  m_writer->post(*m_orders, [table = m_orders.get(), row] { return table->Save(row); });
}

void OrderDatabases::saveProxyOrder(const OrderRow& row) {
  if (!m_writer || !m_proxyOrders || !m_proxyOrders->isOpen()) return;
  m_writer->post(*m_proxyOrders, [table = m_proxyOrders.get(), row] { return table->Save(row); });
}

void OrderDatabases::flushSaves() {
  if (m_writer) m_writer->flush();
}

bool OrderDatabases::rekey(const std::string& newKey) {
  if (!isOpen() || newKey.size() != kKeyLength || newKey == m_key) return false;
  // Saves already posted are written before any file changes key.
  flushSaves();
  const std::string record = m_folder + "/" + kPreviousKeysFile;
  // The current key goes first as the newest entry, followed by the keys already in the record,
  // which is read under the current key. writePreviousKeys seals the list under newKey before any
  // file is touched.
  std::vector<std::string> previous{m_key};
  for (auto& k : readPreviousKeys(record, m_key)) previous.push_back(std::move(k));
  bool all = writePreviousKeys(record, newKey, previous);
  for (CDBBase* t : tables()) {
    if (!t->isOpen()) continue;
    // The copy ledger re-keys through its own call, since copy workers also write to it. A failure
    // adds a notice, and the loop goes on with the other files.
    bool done = t == m_copyLedger.get() ? m_copyLedger->RekeyLocked(newKey) : t->Rekey(newKey);
    if (!done) {
      all = false;
      m_notices.push_back("订单数据库文件“" + fileName(t->path()) + "”未能改用新密码加密，下次登录时将再次尝试。");
    }
  }
  // m_key moves to newKey even after a failure. The next open then finds the old key in the
  // record.
  m_key = newKey;
  return all;
}

bool OrderDatabases::copyLedgerLocked() const {
  return m_copyLedger && m_copyLedger->outcome() == OpenOutcome::Locked;
}

bool OrderDatabases::unlockCopyLedger(const std::string& oldKey) {
  if (!copyLedgerLocked() || oldKey.size() != kKeyLength) return false;
  return m_copyLedger->UnlockLocked(oldKey);
}

bool OrderDatabases::renewCopyLedger() {
  if (!copyLedgerLocked()) return false;
  return m_copyLedger->RenewLocked();
}

std::vector<std::string> OrderDatabases::takeNotices() {
  return std::exchange(m_notices, {});
}

}  // namespace velmora::store
