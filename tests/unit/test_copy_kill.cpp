// Kill safety of a copy on its way out: a child process copies a stream of
// fills on the real engine (the ledger, the hub's place-order handler, the
// account's databases with their writer thread) and is killed with SIGKILL
// mid-stream. After each kill every file opens with the key and passes the
// integrity check; every order that went out has its ledger row (written
// before the send), and every customer and copy order row whose save was
// reported written is there.
//
// VELMORA_KILL_ROUNDS sets the number of kills (default 4).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "client/replenish/copy_broker.h"
#include "client/replenish/copy_engine.h"
#include "client/replenish/copy_ledger.h"
#include "client/store/order_databases.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Every file in the account folder is opened with this key, both by the child and by the parent's
// checks after each kill.
const std::string kKey = "6b1d0e2f9a8c7b6a5f4e3d2c1b0a9f8e";

// 'R' ready; 'S' an order handed out (text: its reference); 'W' every save
// of the first `number` fills is written.
struct Report {
  // Each report is written with one write of the whole struct. A pipe write no larger than
  // PIPE_BUF is atomic, so the reporter thread's 'W' records and the handler's 'S' records never
  // interleave, and the parent always reads complete records.
  char kind = 0;
  int number = 0;
  // Holds at most 39 characters and the terminating zero; a longer reference is cut short.
  char text[40] = {};
};

void tell(int fd, char kind, int number, const std::string& text = {}) {
  Report r;
  r.kind = kind;
  r.number = number;
  // Copying at most sizeof text - 1 bytes leaves the last byte zero from the initializer, so text
  // is always terminated.
  std::strncpy(r.text, text.c_str(), sizeof r.text - 1);
  // A short write ends the child by itself, which the parent then reports as a round where the
  // child stopped on its own.
  if (::write(fd, &r, sizeof r) != sizeof r) ::_exit(3);
}

// The n-th customer fill: oid is n and cid is "c" followed by n, so oids stay distinct as long as
// n does.
store::UserOrderRow fill(int n) {
  store::UserOrderRow r;
  r.clientName = "李四";
  r.oid = std::to_string(n);
  r.cid = "c" + r.oid;
  r.fnum = "1";
  r.qy = "1";
  r.ps = "17.1";
  r.st = "已成交";
  r.an = "买";
  r.cn = "SIH7";
  r.ot = "2026-12-17 10:00:00";
  return r;
}

class NoConnection final : public gateway::IConnectionLookup {
 public:
  // Every lookup answers nullptr.
  std::shared_ptr<gateway::IMessageSender> lookup(int, const std::string&) const override { return nullptr; }
};

// Never returns. It ends by the parent's SIGKILL, or by _exit with 4 when the databases do not
// open, or 5 when a fill produces no order within 5 s.
[[noreturn]] void copyForever(const std::string& folder, int first, int fd) {
  market::ContractStore contracts;
  market::Contract silver;
  silver.code = silver.name = silver.quote.code = "SIH7";
  silver.quote.last = "17.1";
  // One board holding the single contract the fills name, with its last quote equal to the fills'
  // ps.
  contracts.mergeBoard({"白银", {{"SIH7", {"SI", "白银", ""}}}, {silver}});
  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  NoConnection lookup;
  replenish::StoreCopyBroker broker{contracts, hub, lookup};
  store::OrderDatabases dbs;
  if (!dbs.open(folder, kKey)) ::_exit(4);
  replenish::CopyLedger ledger(dbs.copyLedger());
  // Counts the orders handed out so far; the 'S' report carries the count before the increment, so
  // the parent's list of references is indexed by fill.
  std::atomic<int> placed{0};
  // The GUI thread's part: the order goes out, the server fills it, the
  // order table saves the finished copy.
  hub.on(platform::Msg::PlaceOrder, [&](const platform::Message& m) {
    const auto* request = m.payload<gateway::NewOrderRequest>();
    // Reported before the save, so an order the kill interrupts mid-handler still counts as sent
    // and must already have its ledger row.
    tell(fd, 'S', placed.load(), request->clientReference);
    contracts.upsertOrderState(
        {request->clientReference, "8" + request->clientReference, "已成交", request->quantity, request->quantity});
    dbs.saveProxyOrder({"20261217 10:00:00", "白银", request->code, "0", "0", request->price, request->quantity,
                        request->quantity, "已成交", "0", "17.1", "8" + request->clientReference, "17.1",
                        request->clientReference, true});
    ++placed;
    return 0;
  });
  replenish::CopyEngine engine(broker, ledger, replenish::CopyTimings{5ms, 10ms, 2000ms, 200ms},
                               [&](const auto& done, auto timeout) { return hub.waitDispatching(done, timeout, 1ms); });
  // One binding to one strategy; the loop below treats a fill that yields no order as a failure.
  std::vector<store::CustomerBinding> bindings{{"李四", "李四", "0", "跟单"}};
  std::vector<store::StrategyRow> strategies{{0, "跟单", "1", "同向", "市价", "", {"白银"}}};
  // Number of this round's fills whose dispatch, customer-order save and order placement have all
  // finished.
  std::atomic<int> posted{0};
  tell(fd, 'R', 0);
  std::thread reporter([&] {
    for (;;) {
      // Read before flushSaves, so the 'W' number only claims fills whose saves were queued before
      // the flush began.
      int n = posted.load();
      dbs.flushSaves();
      tell(fd, 'W', n);
      std::this_thread::sleep_for(2ms);
    }
  });
  for (int n = first;; ++n) {
    int before = placed.load();
    engine.dispatch(fill(n), bindings, strategies);
    dbs.saveOrder(fill(n));  // as the console does after the dispatch
    // Waits through the hub so the place-order handler runs on this thread; a timeout ends the
    // child with code 5.
    if (!hub.waitDispatching([&] { return placed.load() > before; }, 5s, 1ms)) ::_exit(5);
    posted = n - first + 1;
  }
}

// A missing, non-numeric, zero or negative setting gives the default 4.
int rounds() {
  const char* text = std::getenv("VELMORA_KILL_ROUNDS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 4;
}

}  // namespace

TEST(CopyKillSafety, NoOrderGoesOutWithoutItsRowAndNoWrittenSaveIsLost) {
  velmora::testing::TempDir dir;
  // A fixed seed makes the kill delays the same on every run.
  std::mt19937 rng(20261217);
  std::uniform_int_distribution<int> delayMs(50, 400);
  // These sets gather across rounds because every round reuses the same folder, so each round's
  // checks also cover all earlier rounds.
  std::set<std::string> sent;
  std::set<std::string> writtenOrders;
  std::set<std::string> writtenCopies;
  for (int round = 0; round < rounds(); ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Offsets each round's oids by a million so no round repeats another's fill numbers.
    const int first = round * 1000000;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      // The child never comes back from here.
      copyForever(dir.path(), first, fds[1]);
    }
    ::close(fds[1]);
    Report report;
    // Waits for 'R' so the kill lands only after the databases are open and the stream is about to
    // start.
    ASSERT_EQ(::read(fds[0], &report, sizeof report), static_cast<ssize_t>(sizeof report));
    ASSERT_EQ(report.kind, 'R');
    // A random delay of 50 to 400 ms decides where in the stream the kill falls.
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself in round " << round << ": " << status;
    std::vector<std::string> refs;  // by fill, in order
    int written = 0;
    // Reads until end of file, which arrives because the kill closed the child's write end and the
    // parent closed its own copy earlier; a partial record ends the loop too.
    while (::read(fds[0], &report, sizeof report) == sizeof report) {
      if (report.kind == 'S') refs.emplace_back(report.text);
      if (report.kind == 'W') written = std::max(written, report.number);
    }
    ::close(fds[0]);
    // A fill is posted only after its order's 'S' report, so written can never exceed the number
    // of references.
    ASSERT_LE(written, static_cast<int>(refs.size()));
    for (int n = 0; n < static_cast<int>(refs.size()); ++n) {
      sent.insert(refs[n]);
      // Reference n belongs to fill first + n, and only the first written fills had their saves
      // flushed.
      if (n < written) {
        writtenOrders.insert(std::to_string(first + n));
        writtenCopies.insert(refs[n]);
      }
    }

    // The three files are opened directly under the account key, apart from the databases object
    // the child used.
    store::CDBCopyLedger ledger(dir.file("DL"), kKey);
    store::CDBOrder orders(dir.file("DO"), kKey);
    store::CDBProxyOrder copies(dir.file("DP"), kKey);
    for (store::CDBBase* table : std::initializer_list<store::CDBBase*>{&ledger, &orders, &copies}) {
      ASSERT_EQ(table->outcome(), store::OpenOutcome::Opened) << table->path() << ": " << table->problem();
      std::string check;
      ASSERT_TRUE(table->Execute("PRAGMA integrity_check;", {}, [&](const store::DbRow& r) { check = r.values[0]; }));
      ASSERT_EQ(check, "ok") << table->path() << " in round " << round;
    }
    std::vector<store::CopyRecord> rows;
    ASSERT_TRUE(ledger.SelectAll(rows));
    std::set<std::string> ledgerRefs;
    for (const auto& r : rows) ledgerRefs.insert(r.cid);
    // Covers every order sent in every round so far, since each one's ledger row was written
    // before the send.
    for (const auto& ref : sent) EXPECT_TRUE(ledgerRefs.contains(ref)) << "order " << ref << " went out unrecorded";

    std::vector<store::UserOrderRow> stored;
    // A time range wide enough to include every stored order.
    ASSERT_TRUE(orders.SelectByTime(stored, "2000-01-01 00:00:00", "2100-01-01 00:00:00", "", true, -1, 0));
    std::set<std::string> storedOids;
    for (const auto& r : stored) storedOids.insert(r.oid);
    for (const auto& oid : writtenOrders) EXPECT_TRUE(storedOids.contains(oid)) << "written order " << oid << " lost";
    std::vector<store::OrderRow> storedCopies;
    ASSERT_TRUE(copies.SelectAll(storedCopies, "", true, -1, 0));
    std::set<std::string> storedRefs;
    for (const auto& r : storedCopies) storedRefs.insert(r.cid);
    for (const auto& ref : writtenCopies) EXPECT_TRUE(storedRefs.contains(ref)) << "written copy " << ref << " lost";
  }
  EXPECT_FALSE(sent.empty());
  EXPECT_FALSE(writtenOrders.empty());
  std::cout << "copy kill safety: " << rounds() << " kills, " << sent.size() << " orders sent, " << writtenOrders.size()
            << " written fills checked\n";
}
