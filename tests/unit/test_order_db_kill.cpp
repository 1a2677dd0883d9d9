// Kill safety of the order databases: a child process writes batches in a
// loop and is killed with SIGKILL at random moments. After each kill the
// files open with the key, pass the integrity check, hold every batch whose
// commit returned before the kill, and hold no batch in part.
//
// VELMORA_KILL_ROUNDS sets the number of kills (default 10; the long run
// is 100).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "client/store/db_order.h"
#include "client/store/db_user.h"
#include "tests/support/temp_dir.h"

using namespace velmora::store;
using velmora::testing::TempDir;

namespace {

const std::string kKey = "6b1d0e2f9a8c7b6a5f4e3d2c1b0a9f8e";
constexpr int kRowsPerBatch = 20;
constexpr int kBindingsPerList = 10;

// What the child reports: 'R' once both files are open, then after each
// commit that returned 'O' batch (orders) or 'U' list (bindings) and its number.
struct Report {
  char kind;
  int number;
};

[[noreturn]] void writeForever(const std::string& folder, int firstBatch, int reportFd) {
  CDBOrder orders(folder + "/DO", kKey);
  CDBUser users(folder + "/DU", kKey);
  Report ready{'R', 0};
  if (::write(reportFd, &ready, sizeof ready) != sizeof ready) ::_exit(3);
  for (int batch = firstBatch; batch < firstBatch + 1000000; ++batch) {
    std::vector<UserOrderRow> rows;
    std::string tag = "b" + std::to_string(batch);
    for (int i = 0; i < kRowsPerBatch; ++i) {
      UserOrderRow r;
      r.clientName = tag;
      r.cid = std::to_string(i);
      r.oid = std::to_string(i);
      r.ot = "2025-01-02 10:00:00";
      r.st = std::string(200, 'x');  // rows large enough to span pages
      rows.push_back(r);
    }
    if (orders.InsertAll(rows)) {
      Report report{'O', batch};
      if (::write(reportFd, &report, sizeof report) != sizeof report) ::_exit(3);
    }
    std::vector<CustomerBinding> list;
    for (int i = 0; i < kBindingsPerList; ++i) list.push_back({std::to_string(i), tag, "-1", ""});
    if (users.ReplaceAll(list)) {
      Report report{'U', batch};
      if (::write(reportFd, &report, sizeof report) != sizeof report) ::_exit(3);
    }
  }
  ::_exit(0);
}

int rounds() {
  const char* text = std::getenv("VELMORA_KILL_ROUNDS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 10;
}

}  // namespace

TEST(OrderDbKillSafety, EveryCommittedBatchSurvivesSigkill) {
  TempDir dir;
  std::mt19937 rng(20250102);
  std::uniform_int_distribution<int> delayMs(0, 300);
  std::map<int, bool> committed;  // batch -> reported
  int lastList = -1;
  const int total = rounds();
  for (int round = 0; round < total; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeForever(dir.path(), round * 1000000, fds[1]);
    }
    ::close(fds[1]);
    // The kill lands while batches are written, however long the opening took.
    Report report{};
    ASSERT_EQ(::read(fds[0], &report, sizeof report), static_cast<ssize_t>(sizeof report));
    ASSERT_EQ(report.kind, 'R');
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;
    while (::read(fds[0], &report, sizeof report) == sizeof report) {
      if (report.kind == 'O') committed[report.number] = true;
      if (report.kind == 'U') lastList = report.number;
    }
    ::close(fds[0]);

    CDBOrder orders(dir.file("DO"), kKey);
    CDBUser users(dir.file("DU"), kKey);
    ASSERT_EQ(orders.outcome(), OpenOutcome::Opened) << "round " << round << ": " << orders.problem();
    ASSERT_EQ(users.outcome(), OpenOutcome::Opened) << "round " << round << ": " << users.problem();
    for (CDBBase* table : std::initializer_list<CDBBase*>{&orders, &users}) {
      std::string check;
      ASSERT_TRUE(table->Execute("PRAGMA integrity_check;", {}, [&](const DbRow& r) { check = r.values[0]; }));
      ASSERT_EQ(check, "ok") << "round " << round;
    }
    std::map<std::string, int> perBatch;
    ASSERT_TRUE(orders.Execute("SELECT clientName, count(*) FROM UserOrder GROUP BY clientName;", {},
                               [&](const DbRow& r) { perBatch[r.values[0]] = std::atoi(r.values[1].c_str()); }));
    for (const auto& [batch, reported] : committed) {
      EXPECT_EQ(perBatch["b" + std::to_string(batch)], kRowsPerBatch) << "committed batch " << batch << " lost";
    }
    for (const auto& [tag, count] : perBatch) {
      EXPECT_EQ(count, kRowsPerBatch) << "batch " << tag << " stored in part";
    }
    std::vector<CustomerBinding> list;
    ASSERT_TRUE(users.SelectAll(list, "", true, -1, 0));
    if (lastList >= 0) {
      ASSERT_EQ(static_cast<int>(list.size()), kBindingsPerList) << "round " << round;
      int stored = std::atoi(list[0].userName.c_str() + 1);
      EXPECT_GE(stored, lastList) << "a committed list was rolled back";
      for (const auto& b : list) EXPECT_EQ(b.userName, list[0].userName) << "two lists mixed";
    }
  }
  EXPECT_FALSE(committed.empty()) << "no batch was ever committed before a kill";
  std::cout << "kill safety: " << total << " kills, " << committed.size() << " committed batches checked\n";
}
