// The copy ledger's file keeps a write-ahead log: a commit survives a kill
// with the log not yet emptied, a password change carries the logged rows
// into the re-keyed file and leaves no log of the old key behind, and a file
// under an unknown key stays as it is until an earlier key opens it or the
// operator renews it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/store/order_databases.h"
#include "tests/support/temp_dir.h"

using namespace velmora::store;
using velmora::testing::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kKey = "44444444444444444444444444444444";
const std::string kNewKey = "55555555555555555555555555555555";
const std::string kOtherKey = "66666666666666666666666666666666";

CopyRecord planned(std::string oid) {
  CopyRecord r;
  r.customer = "李四";
  r.customerOid = std::move(oid);
  r.fnum = "3";
  r.strategy = 0;
  r.state = "planned";
  r.order = "neworder@CLN6||6|B|M|77|1";
  return r;
}

std::vector<std::string> oidsIn(OrderDatabases& dbs) {
  std::vector<CopyRecord> rows;
  EXPECT_TRUE(dbs.copyLedger()->SelectAll(rows));
  std::vector<std::string> oids;
  for (const auto& r : rows) oids.push_back(r.customerOid);
  std::sort(oids.begin(), oids.end());
  return oids;
}

// A child process opens the account's files under `key`, commits a ledger row
// for each oid and is killed while they are still in the log. The signal
// that ended it (SIGKILL when all went well).
int killedAfterWriting(const TempDir& dir, const std::string& key, const std::vector<std::string>& oids) {
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    OrderDatabases dbs;
    bool ok = dbs.open(dir.path(), key);
    for (const auto& oid : oids) ok = ok && dbs.copyLedger()->Insert(planned(oid));
    ok = ok && fs::exists(dir.file("DL-wal"));
    ::kill(::getpid(), ok ? SIGKILL : SIGTERM);
    ::_exit(3);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) return -1;
  return WTERMSIG(status);
}

}  // namespace

TEST(CopyLedgerFile, ACommittedRowSurvivesAKillWhileItIsOnlyInTheLog) {
  TempDir dir;
  ASSERT_EQ(killedAfterWriting(dir, kKey, {"1", "2"}), SIGKILL) << "the child could not write its rows";
  ASSERT_TRUE(fs::exists(dir.file("DL-wal")));

  OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(dir.path(), kKey));
  EXPECT_EQ(dbs.copyLedger()->outcome(), OpenOutcome::Opened);
  EXPECT_EQ(oidsIn(dbs), (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(dbs.copyLedger()->Insert(planned("1")));  // the key is still there
}

TEST(CopyLedgerFile, APasswordChangeTakesTheLoggedRowsAndLeavesNoOldLog) {
  TempDir dir;
  {
    OrderDatabases dbs;
    ASSERT_TRUE(dbs.open(dir.path(), kKey));
    ASSERT_TRUE(dbs.copyLedger()->Insert(planned("1")));
    ASSERT_TRUE(dbs.rekey(kNewKey));
    EXPECT_TRUE(dbs.copyLedger()->Insert(planned("2")));
  }
  EXPECT_FALSE(fs::exists(dir.file("DL-wal")));
  EXPECT_FALSE(fs::exists(dir.file("DL.rekey")));
  OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(dir.path(), kNewKey));
  EXPECT_EQ(dbs.copyLedger()->outcome(), OpenOutcome::Opened);
  EXPECT_EQ(oidsIn(dbs), (std::vector<std::string>{"1", "2"}));
}

// A ledger under a key the account does not know (the password changed on
// another machine), killed with its rows still in the log: it is never
// replaced by an empty ledger behind the operator's back. It stays locked
// until an earlier password's key opens it (logged rows and all, re-keyed to
// the current key), or until the operator knowingly renews it; the old file
// then goes aside whole.
TEST(CopyLedgerFile, AFileUnderAnUnknownKeyStaysLockedUntilUnlockedOrRenewed) {
  for (bool renew : {false, true}) {
    SCOPED_TRACE(renew ? "renewed" : "unlocked");
    TempDir dir;
    ASSERT_EQ(killedAfterWriting(dir, kOtherKey, {"1", "2"}), SIGKILL);
    ASSERT_TRUE(fs::exists(dir.file("DL-wal")));
    std::string aside;
    {
      OrderDatabases dbs;
      dbs.open(dir.path(), kKey);
      EXPECT_TRUE(dbs.copyLedgerLocked());
      EXPECT_EQ(dbs.copyLedger()->outcome(), OpenOutcome::Locked);
      EXPECT_FALSE(dbs.copyLedger()->isOpen());
      EXPECT_FALSE(dbs.copyLedger()->Insert(planned("3")));
      // The child keyed the other files under that key too: they go aside,
      // the ledger alone stays where it is.
      auto notices = dbs.takeNotices();
      auto ledgerNotice = std::find_if(notices.begin(), notices.end(),
                                       [](const std::string& n) { return n.starts_with("复制记录文件"); });
      ASSERT_NE(ledgerNotice, notices.end());
      EXPECT_NE(ledgerNotice->find(dir.file("DL")), std::string::npos) << *ledgerNotice;
      for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("DL.damaged")) << entry.path();
      }
      EXPECT_FALSE(dbs.unlockCopyLedger(kNewKey));
      EXPECT_TRUE(dbs.copyLedgerLocked());
      if (renew) {
        ASSERT_TRUE(dbs.renewCopyLedger());
        EXPECT_EQ(dbs.copyLedger()->outcome(), OpenOutcome::MovedAside);
        aside = dbs.copyLedger()->movedTo();
        EXPECT_TRUE(oidsIn(dbs).empty());
      } else {
        ASSERT_TRUE(dbs.unlockCopyLedger(kOtherKey));
        EXPECT_EQ(dbs.copyLedger()->outcome(), OpenOutcome::Rekeyed);
        EXPECT_EQ(oidsIn(dbs), (std::vector<std::string>{"1", "2"}));
      }
      EXPECT_FALSE(dbs.copyLedgerLocked());
      EXPECT_TRUE(dbs.copyLedger()->Insert(planned("3")));
    }
    OrderDatabases dbs;
    ASSERT_TRUE(dbs.open(dir.path(), kKey));
    EXPECT_EQ(dbs.copyLedger()->outcome(), OpenOutcome::Opened);
    const std::vector<std::string> expected =
        renew ? std::vector<std::string>{"3"} : std::vector<std::string>{"1", "2", "3"};
    EXPECT_EQ(oidsIn(dbs), expected);
    if (renew) {
      CDBCopyLedger old(aside, kOtherKey);
      ASSERT_EQ(old.outcome(), OpenOutcome::Opened);
      std::vector<CopyRecord> rows;
      ASSERT_TRUE(old.SelectAll(rows));
      EXPECT_EQ(rows.size(), 2u);
    }
  }
}
