// Keys of the order databases on real files: new files encrypted from the
// first page, wrong keys found at open, earlier passwords' keys carried
// over, re-keying after a password change (also cut short), and damaged
// files moved aside.
#define SQLITE_HAS_CODEC 1
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "client/store/db_files.h"
#include "client/store/order_databases.h"
#include "client/store/previous_keys.h"
#include "tests/support/temp_dir.h"

using namespace velmora::store;
using velmora::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Three different keys. The tests rely only on their being distinct.
const std::string kOldKey = "11111111111111111111111111111111";
const std::string kNewKey = "22222222222222222222222222222222";
const std::string kOtherKey = "33333333333333333333333333333333";

// A plain SQLite file starts with the 16-byte header "SQLite format 3\0", so comparing these bytes
// against it tells whether the first page is encrypted.
std::string head16(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(16, '\0');
  in.read(bytes.data(), 16);
  return bytes;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rfind(..., 0) == 0 test is a prefix check: it matches files named "<name>.damaged-" followed
// by anything.
std::vector<std::string> damagedCopies(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string file = entry.path().filename().string();
    if (file.rfind(name + ".damaged-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

// True when `key` opens `path` and the file holds a UserOrder row `oid`.
bool holdsOrder(const std::string& path, const std::string& key, const std::string& oid) {
  sqlite3* db = nullptr;
  bool found = false;
  // The file is opened with raw SQLCipher calls, not through the classes under test. A wrong key
  // still passes sqlite3_key, and the failure shows up when the prepare cannot read the schema, so
  // found stays false.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM UserOrder WHERE oid = ?;", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, oid.c_str(), -1, SQLITE_TRANSIENT);
      // The count must be exactly 1, so a duplicated row fails as well.
      found = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
    }
    sqlite3_finalize(stmt);
  }
  // Finalizing or closing a null handle is a no-op in SQLite, so this cleanup also covers the
  // failed-open paths.
  sqlite3_close_v2(db);
  return found;
}

UserOrderRow order(std::string oid) {
  UserOrderRow r;
  r.clientName = "1001";
  // cid is built before oid is moved from.
  r.cid = "c" + oid;
  r.oid = std::move(oid);
  // The timestamp lies inside the 2025 range that expectAllRows selects.
  r.ot = "2025-01-02 10:00:00";
  return r;
}

// Fills the four files of `folder` under `key`, one row each.
void fillAll(const std::string& folder, const std::string& key) {
  OrderDatabases dbs;
  // An ASSERT failing here returns only from this helper, and the calling test carries on.
  ASSERT_TRUE(dbs.open(folder, key));
  ASSERT_TRUE(dbs.orders()->Save(order("1")));
  OrderRow proxy;
  proxy.orderNo = "9001";
  proxy.cid = "c1";
  ASSERT_TRUE(dbs.proxyOrders()->Save(proxy));
  ASSERT_TRUE(dbs.strategies()->ReplaceAll({{5, "s", "1", "同向", "市价", "0", {"CL"}}}));
  ASSERT_TRUE(dbs.users()->ReplaceAll({{"1001", "n", "5", "s"}}));
}

void expectAllRows(OrderDatabases& dbs) {
  std::vector<UserOrderRow> orders;
  std::vector<OrderRow> proxy;
  std::vector<StrategyRow> strategies;
  std::vector<CustomerBinding> users;
  // Each of the four files must return exactly the one row that fillAll saved.
  EXPECT_TRUE(dbs.orders()->SelectByTime(orders, "2025-01-01 00:00:00", "2025-12-31 23:59:59", "", true, -1, 0));
  EXPECT_TRUE(dbs.proxyOrders()->SelectAll(proxy, "", true, -1, 0));
  EXPECT_TRUE(dbs.strategies()->SelectAll(strategies, "", true, -1, 0));
  EXPECT_TRUE(dbs.users()->SelectAll(users, "", true, -1, 0));
  EXPECT_EQ(orders.size(), 1u);
  EXPECT_EQ(proxy.size(), 1u);
  EXPECT_EQ(strategies.size(), 1u);
  EXPECT_EQ(users.size(), 1u);
}

std::vector<OpenOutcome> outcomes(const OrderDatabases& dbs) {
  // The outcomes are listed in a fixed order (orders, proxy orders, strategies, users) so they can
  // be compared as one vector.
  return {dbs.orders()->outcome(), dbs.proxyOrders()->outcome(), dbs.strategies()->outcome(), dbs.users()->outcome()};
}

}  // namespace

TEST(OrderDbKeys, ANewFileIsEncryptedFromItsFirstPageAndOpensOnlyWithItsKey) {
  TempDir dir;
  {
    // The scope closes the database before its bytes are read.
    CDBOrder orders(dir.file("DO"), kOldKey);
    ASSERT_EQ(orders.outcome(), OpenOutcome::Created);
    ASSERT_TRUE(orders.Save(order("1")));
  }
  // The explicit length of 16 keeps the trailing NUL. Without it the string would stop at the NUL
  // and hold 15 characters.
  EXPECT_NE(head16(dir.file("DO")), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(inspectFile(dir.file("DO")), FileKind::Other);
  EXPECT_TRUE(holdsOrder(dir.file("DO"), kOldKey, "1"));
  EXPECT_FALSE(holdsOrder(dir.file("DO"), kOtherKey, "1"));
}

TEST(OrderDbKeys, AWrongKeyIsFoundAtOpenAndTheFileIsMovedAsideNotOverwritten) {
  TempDir dir;
  { CDBOrder(dir.file("DO"), kOldKey).Save(order("1")); }
  std::string before = readAll(dir.file("DO"));

  OrderDatabases dbs;
  // open still succeeds with a key that fits no file, and the failure is reported through outcome
  // and notices.
  EXPECT_TRUE(dbs.open(dir.path(), kOtherKey));
  EXPECT_EQ(dbs.orders()->outcome(), OpenOutcome::MovedAside);
  auto moved = damagedCopies(dir.path(), "DO");
  ASSERT_EQ(moved.size(), 1u);
  // The moved copy is byte-identical and still readable under its own key.
  EXPECT_EQ(readAll(moved[0]), before);
  EXPECT_TRUE(holdsOrder(moved[0], kOldKey, "1"));
  auto notices = dbs.takeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(fs::path(moved[0]).filename().string()), std::string::npos) << notices[0];
  // The fresh file works.
  EXPECT_TRUE(dbs.orders()->Save(order("2")));
  EXPECT_TRUE(holdsOrder(dir.file("DO"), kOtherKey, "2"));
}

TEST(OrderDbKeys, AFileUnderAnEarlierPasswordIsReKeyedNotLost) {
  TempDir dir;
  fillAll(dir.path(), kOldKey);
  {
    OrderDatabases dbs;
    // The old key is offered as an earlier key, and every file comes back Rekeyed with its rows
    // intact and no notice.
    ASSERT_TRUE(dbs.open(dir.path(), kNewKey, {kOldKey}));
    EXPECT_EQ(outcomes(dbs), std::vector<OpenOutcome>(4, OpenOutcome::Rekeyed));
    expectAllRows(dbs);
    EXPECT_TRUE(dbs.takeNotices().empty());
  }
  EXPECT_TRUE(holdsOrder(dir.file("DO"), kNewKey, "1"));
  EXPECT_FALSE(holdsOrder(dir.file("DO"), kOldKey, "1"));
  EXPECT_TRUE(damagedCopies(dir.path(), "DO").empty());
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("DO").c_str(), &st), 0);
  // The re-keyed file is readable and writable only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(OrderDbKeys, APasswordChangeReKeysEveryFileAndRemembersTheOldKey) {
  TempDir dir;
  fillAll(dir.path(), kOldKey);
  {
    OrderDatabases dbs;
    ASSERT_TRUE(dbs.open(dir.path(), kOldKey));
    ASSERT_TRUE(dbs.rekey(kNewKey));
    // The tables go on working under the new key.
    expectAllRows(dbs);
    EXPECT_TRUE(dbs.orders()->Save(order("2")));
  }
  EXPECT_TRUE(holdsOrder(dir.file("DO"), kNewKey, "2"));
  // The record of earlier keys yields the old key only when read under the new one.
  EXPECT_EQ(readPreviousKeys(dir.file(kPreviousKeysFile), kNewKey), std::vector<std::string>{kOldKey});
  EXPECT_TRUE(readPreviousKeys(dir.file(kPreviousKeysFile), kOldKey).empty());
  OrderDatabases again;
  ASSERT_TRUE(again.open(dir.path(), kNewKey));
  EXPECT_EQ(outcomes(again), std::vector<OpenOutcome>(4, OpenOutcome::Opened));
}

// A re-key cut short: the record of the old key is written, two files are
// re-keyed, the process dies with a half-written copy of a third beside it.
TEST(OrderDbKeys, AReKeyCutShortIsFinishedAtTheNextOpen) {
  TempDir dir;
  fillAll(dir.path(), kOldKey);
  {
    OrderDatabases dbs;
    ASSERT_TRUE(dbs.open(dir.path(), kOldKey));
    // The record is written before any file is re-keyed. The reopen below passes no earlier keys,
    // so the old key can only come from this record.
    ASSERT_TRUE(writePreviousKeys(dir.file(kPreviousKeysFile), kNewKey, {kOldKey}));
    ASSERT_TRUE(dbs.orders()->Rekey(kNewKey));
    ASSERT_TRUE(dbs.strategies()->Rekey(kNewKey));
  }
  // This 3000-byte file stands in for the half-written copy left by the cut-short process.
  std::ofstream(dir.file("DU.rekey"), std::ios::binary) << std::string(3000, 'x');

  OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(dir.path(), kNewKey));
  // Files re-keyed before the cut open directly, and the rest are re-keyed from the recorded old
  // key.
  EXPECT_EQ(outcomes(dbs), (std::vector<OpenOutcome>{OpenOutcome::Opened, OpenOutcome::Rekeyed, OpenOutcome::Opened,
                                                     OpenOutcome::Rekeyed}));
  expectAllRows(dbs);
  // The leftover copy is removed, and DU still holds its row.
  EXPECT_FALSE(fs::exists(dir.file("DU.rekey")));
}

TEST(OrderDbKeys, TheRecordOfEarlierKeysIsSealedUnderTheCurrentKey) {
  TempDir dir;
  std::string path = dir.file(kPreviousKeysFile);
  // Duplicates and the current key are dropped: {old, other, old, new} is read back as {old,
  // other}.
  ASSERT_TRUE(writePreviousKeys(path, kNewKey, {kOldKey, kOtherKey, kOldKey, kNewKey}));
  EXPECT_EQ(readPreviousKeys(path, kNewKey), (std::vector<std::string>{kOldKey, kOtherKey}));
  EXPECT_TRUE(readPreviousKeys(path, kOtherKey).empty());
  std::string sealed = readAll(path);
  // No earlier key appears in the file as plain text.
  EXPECT_EQ(sealed.find(kOldKey), std::string::npos);
  // Flipping one bit in the middle makes the whole record unreadable, so reading it returns no
  // keys.
  sealed[sealed.size() / 2] ^= 1;  // tampered: not read
  std::ofstream(path, std::ios::binary | std::ios::trunc) << sealed;
  EXPECT_TRUE(readPreviousKeys(path, kNewKey).empty());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Files that no key can use: a message, moved aside, a fresh database.
struct BadFileCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* reason;  // part of the message
};

// Printing only the label keeps gtest from dumping the function object's bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class OrderDbBadFiles : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(OrderDbBadFiles, AreMovedAsideAndReplacedByAFreshDatabase) {
  TempDir dir;
  GetParam().make(dir.file("DO"));
  std::string before = readAll(dir.file("DO"));

  OrderDatabases dbs;
  // kOtherKey is offered as an earlier key, so the cases also cover a file that neither the
  // current key nor an earlier key opens.
  EXPECT_TRUE(dbs.open(dir.path(), kOldKey, {kOtherKey}));
  EXPECT_EQ(dbs.orders()->outcome(), OpenOutcome::MovedAside);
  auto moved = damagedCopies(dir.path(), "DO");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(readAll(moved[0]), before);
  auto notices = dbs.takeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(GetParam().reason), std::string::npos) << notices[0];
  EXPECT_TRUE(dbs.orders()->Save(order("1")));
  // The replacement file is encrypted under the current key.
  EXPECT_TRUE(holdsOrder(dir.file("DO"), kOldKey, "1"));
  EXPECT_EQ(inspectFile(dir.file("DO")), FileKind::Other);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OrderDbBadFiles,
    ::testing::Values(BadFileCase{"ZeroBytes", [](const std::string& p) { std::ofstream(p, std::ios::binary); },
                                  "文件为空"},
                      BadFileCase{"RandomBytes",
                                  [](const std::string& p) {
                                    // A fixed seed gives the same bytes on every run.
                                    std::mt19937 rng(42);
                                    std::string bytes(8192, '\0');
                                    for (char& c : bytes) c = static_cast<char>(rng());
                                    std::ofstream(p, std::ios::binary) << bytes;
                                  },
                                  "无法解密"},
                      BadFileCase{"PlainSqlite",
                                  [](const std::string& p) {
                                    sqlite3* db = nullptr;
                                    sqlite3_open(p.c_str(), &db);
                                    sqlite3_exec(db,
                                                 "CREATE TABLE UserOrder (x); INSERT INTO UserOrder VALUES ('clear');",
                                                 nullptr, nullptr, nullptr);
                                    sqlite3_close(db);
                                  },
                                  "未加密"},
                      BadFileCase{"Truncated",
                                  [](const std::string& p) {
                                    {
                                      CDBOrder orders(p, kOldKey);
                                      std::vector<UserOrderRow> rows;
                                      for (int i = 0; i < 2000; ++i) rows.push_back(order(std::to_string(i)));
                                      orders.InsertAll(rows);
                                    }
                                    // Halving a file of 2000 rows cuts off part of its pages.
                                    fs::resize_file(p, fs::file_size(p) / 2);
                                  },
                                  "损坏"},
                      BadFileCase{"UnderAnUnknownKey",
                                  [](const std::string& p) { CDBOrder(p, kNewKey).Save(order("1")); }, "无法解密"}),
    [](const auto& c) { return std::string(c.param.name); });

// A journal beside a bad file never reaches the fresh one.
TEST(OrderDbKeys, AJournalBesideABadFileDoesNotStayForTheFreshOne) {
  TempDir dir;
  // A file of 4096 'r' bytes, with a journal named after it lying beside it.
  std::ofstream(dir.file("DO"), std::ios::binary) << std::string(4096, 'r');
  std::ofstream(dir.file("DO-journal"), std::ios::binary) << std::string(1024, 'j');
  OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(dir.path(), kOldKey));
  EXPECT_EQ(dbs.orders()->outcome(), OpenOutcome::MovedAside);
  // The journal is removed along with the bad file, and a save to the fresh file then works.
  EXPECT_FALSE(fs::exists(dir.file("DO-journal")));
  EXPECT_TRUE(dbs.orders()->Save(order("1")));
  EXPECT_TRUE(holdsOrder(dir.file("DO"), kOldKey, "1"));
}

struct FolderNameCase {
  const char* label;
  std::string name;
  // Whether buildProxyDataFolder is expected to return a folder.
  bool usable;
};

void PrintTo(const FolderNameCase& c, std::ostream* os) {
  *os << c.label;
}

class OrderDbFolderNames : public ::testing::TestWithParam<FolderNameCase> {};

TEST_P(OrderDbFolderNames, OnlyOnePathComponentBecomesTheUserFolder) {
  TempDir dir;
  std::string problem;
  auto folder = OrderDatabases::buildProxyDataFolder(dir.file("data"), GetParam().name, &problem);
  // The problem text is printed when the outcome differs from what the case expects.
  ASSERT_EQ(folder.has_value(), GetParam().usable) << problem;
  if (!folder) {
    // An empty name joined in would collapse to data/Velmora/Proxy, so that folder must not exist.
    EXPECT_FALSE(fs::exists(dir.file("data/Velmora/Proxy")));
    return;
  }
  EXPECT_EQ(*folder, dir.file("data/Velmora/" + GetParam().name + "/Proxy"));
  for (const std::string& level : {dir.file("data/Velmora"), dir.file("data/Velmora/" + GetParam().name), *folder}) {
    struct stat st {};
    ASSERT_EQ(::stat(level.c_str(), &st), 0);
    // The Velmora folder, the user's folder and Proxy are each readable only by their owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, OrderDbFolderNames,
                         ::testing::Values(FolderNameCase{"Plain", "demo", true},
                                           FolderNameCase{"Chinese", "张三", true},
                                           FolderNameCase{"DotsInside", "a..b", true},
                                           FolderNameCase{"Empty", "", false}, FolderNameCase{"Dot", ".", false},
                                           FolderNameCase{"DotDot", "..", false}, FolderNameCase{"Slash", "a/b", false},
                                           FolderNameCase{"Climbing", "../../etc", false},
                                           FolderNameCase{"Nul", std::string("a\0b", 3), false}),
                         [](const auto& c) { return std::string(c.param.label); });

// Two programs of the same account starting at once (velmora and
// velmora-cli): neither sees the other's half-made file as damaged.
TEST(OrderDbKeys, ProcessesCreatingTheSameFilesAtOnceMoveNothingAside) {
  // Several rounds give a race more chances to show.
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    int go[2];
    // The pipe acts as a starting gate: read returns 0 only after every copy of the write end is
    // closed, and the parent closes its copy once all four children exist.
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
      // The children call _exit, so they never run gtest's teardown or the parent's exit handlers.
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        char byte;
        // Any data or error instead of end-of-file ends the child with status 3.
        if (::read(go[0], &byte, 1) != 0) ::_exit(3);  // wait for the start: the pipe closes
        OrderDatabases dbs;
        // A child succeeds only if it opens the files, gets no notice (so nothing was moved
        // aside), and saves its own row.
        bool ok =
            dbs.open(dir.path(), kOldKey) && dbs.takeNotices().empty() && dbs.orders()->Save(order(std::to_string(i)));
        ::_exit(ok ? 0 : 1);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    for (const char* name : {"DO", "DP", "DS", "DU"}) EXPECT_TRUE(damagedCopies(dir.path(), name).empty()) << name;
    // All four children's rows must be in the one shared DO file.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(holdsOrder(dir.file("DO"), kOldKey, std::to_string(i)));
  }
}
