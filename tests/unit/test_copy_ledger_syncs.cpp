// What a copy's ledger row costs the thread that writes it: one sync of the
// log, never a copy of the log back into the file (a thread of its own does
// that), rows written from several threads at once share one sync, and the
// order saves keep their syncs out of the way of a row that an order waits for.
//
// The syncs are counted by this binary's own fsync and fdatasync, which
// take the calls of the SQLCipher library and pass them on unchanged.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/store/order_databases.h"
#include "client/store/table_writer.h"
#include "client/store/urgent_syncs.h"
#include "tests/support/eventually.h"
#include "tests/support/fd_file_name.h"
#include "tests/support/temp_dir.h"

using namespace velmora::store;
using velmora::testing::eventually;
using velmora::testing::TempDir;

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
// Syncs by (thread, file name).
std::map<std::pair<std::thread::id, std::string>, int> g_syncs;
// When set: the next sync of this file waits until it is cleared.
std::string g_holdFile;
bool g_holding = false;

int countedSync(long call, int fd) {
  std::string file = velmora::testing::fileNameOf(fd);
  {
    std::unique_lock lock(g_lock);
    ++g_syncs[{std::this_thread::get_id(), file}];
    if (!g_holdFile.empty() && file == g_holdFile) {
      g_holdFile.clear();
      g_holding = true;
      g_changed.notify_all();
      g_changed.wait(lock, [] { return !g_holding; });
    }
  }
  return static_cast<int>(::syscall(call, fd));
}

int syncsOf(const std::string& file, std::thread::id thread) {
  std::lock_guard lock(g_lock);
  auto it = g_syncs.find({thread, file});
  return it == g_syncs.end() ? 0 : it->second;
}

int syncsOfOthers(const std::string& file, std::thread::id thread) {
  std::lock_guard lock(g_lock);
  int n = 0;
  for (const auto& [where, count] : g_syncs) {
    if (where.second == file && where.first != thread) n += count;
  }
  return n;
}

int syncsOfAll(const std::string& file) {
  std::lock_guard lock(g_lock);
  int n = 0;
  for (const auto& [where, count] : g_syncs) {
    if (where.second == file) n += count;
  }
  return n;
}

const std::string kKey = "77777777777777777777777777777777";

UserOrderRow order(int n) {
  UserOrderRow r;
  r.clientName = "李四";
  r.oid = std::to_string(80000 + n);
  r.cid = "c" + r.oid;
  r.fnum = "1";
  r.st = "已成交";
  r.ot = "2026-12-17 10:00:00";
  r.cn = "GCQ6";
  return r;
}

CopyRecord planned(int n) {
  CopyRecord r;
  r.customer = "李四";
  r.customerOid = std::to_string(50000 + n);
  r.fnum = "1";
  r.state = "planned";
  r.code = "CLN6";
  r.order = "neworder@CLN6||6|B|M|77|1";
  r.note = std::string(3000, 'x');  // a page a row: the log grows quickly
  return r;
}

}  // namespace

extern "C" int fdatasync(int fd) {
  return countedSync(SYS_fdatasync, fd);
}
extern "C" int fsync(int fd) {
  return countedSync(SYS_fsync, fd);
}

// Enough rows for the log to reach its size for a copy back several times.
TEST(CopyLedgerSyncs, ARowCostsItsWriterOneSyncOfTheLogAndTheLogIsCopiedBackElsewhere) {
  TempDir dir;
  OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(dir.path(), kKey));
  const auto me = std::this_thread::get_id();
  const int walBefore = syncsOf("DL-wal", me);
  const int fileBefore = syncsOf("DL", me);
  constexpr int kRows = 300;
  for (int n = 0; n < kRows; ++n) ASSERT_TRUE(dbs.copyLedger()->Insert(planned(n)));

  EXPECT_EQ(syncsOf("DL", me) - fileBefore, 0) << "a commit copied the log back into the file";
  // One per row; the first row after the log starts over also syncs its header.
  const int walSyncs = syncsOf("DL-wal", me) - walBefore;
  EXPECT_GE(walSyncs, kRows);
  EXPECT_LE(walSyncs, kRows + kRows / 100);
  EXPECT_TRUE(eventually([&] { return syncsOfOthers("DL", me) > 0; })) << "the log was never copied back";

  dbs.close();
  OrderDatabases again;
  ASSERT_TRUE(again.open(dir.path(), kKey));
  std::vector<CopyRecord> rows;
  ASSERT_TRUE(again.copyLedger()->SelectAll(rows));
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kRows));
}

// While one row's sync is under way, rows from four more threads wait; they
// then go to the disk together, and each call returns its own answer (a key
// already there is refused without taking the others back).
TEST(CopyLedgerSyncs, RowsWaitingForASyncShareTheNextOne) {
  TempDir dir;
  OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(dir.path(), kKey));
  CDBCopyLedger& ledger = *dbs.copyLedger();
  ASSERT_TRUE(ledger.Insert(planned(0)));
  const int before = syncsOfAll("DL-wal");
  {
    std::lock_guard lock(g_lock);
    g_holdFile = "DL-wal";
  }
  bool firstInserted = false;
  std::thread first([&] { firstInserted = ledger.Insert(planned(1)); });
  {
    std::unique_lock lock(g_lock);
    ASSERT_TRUE(g_changed.wait_for(lock, std::chrono::seconds(10), [] { return g_holding; }));
  }
  const std::vector<int> keys{2, 3, 0, 4};  // 0: already in the ledger
  std::vector<char> inserted(keys.size(), 0);
  std::vector<std::thread> waiting;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    waiting.emplace_back([&, i] { inserted[i] = ledger.Insert(planned(keys[i])); });
  }
  EXPECT_TRUE(eventually([&] { return ledger.waitingInserts() == keys.size(); }));
  {
    std::lock_guard lock(g_lock);
    g_holding = false;
  }
  g_changed.notify_all();
  first.join();
  for (auto& t : waiting) t.join();

  EXPECT_TRUE(firstInserted);
  EXPECT_EQ(inserted, (std::vector<char>{1, 1, 0, 1}));
  EXPECT_EQ(syncsOfAll("DL-wal") - before, 2);
  std::vector<CopyRecord> rows;
  ASSERT_TRUE(ledger.SelectAll(rows));
  EXPECT_EQ(rows.size(), 5u);
}

// An order save ready to commit while a copy's row is syncing holds its
// commit (and its sync) back until that sync is done.
TEST(CopyLedgerSyncs, AnOrderSaveHoldsItsCommitWhileACopysRowSyncs) {
  TempDir dir;
  CDBOrder table(dir.file("DO"), kKey);
  TableWriter writer(std::chrono::milliseconds(0), std::chrono::minutes(1));
  table.setWriter(&writer);
  auto& urgent = UrgentSyncs::process();
  const int before = syncsOfAll("DO-wal");
  {
    UrgentSyncs::Scope copySyncing(urgent);
    writer.post(table, [&] { return table.Save(order(1)); });
    ASSERT_TRUE(eventually([&] { return urgent.holdingBack() == 1; }));
    EXPECT_EQ(syncsOfAll("DO-wal"), before);
  }
  writer.flush();
  EXPECT_GE(syncsOfAll("DO-wal"), before + 1);
  EXPECT_EQ(writer.failedWrites(), 0u);
  writer.stop();
  table.setWriter(nullptr);
}
