// The replenishment console's rules: the customer list and bindings, the
// order list (texts, order, pruning), dispatching fills once, and what it
// keeps in the account's databases across runs.
#define SQLITE_HAS_CODEC 1
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "client/market/contract_store.h"
#include "client/replenish/replenish_console.h"
#include "client/store/order_databases.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using replenish::ConsoleOrderLine;
using replenish::ReplenishConsole;
using store::CustomerBinding;
using store::StrategyRow;
using store::UserOrderRow;

namespace {

// Records each call from the console. showMessage collects every message box in order, while
// showCustomers, showStrategyChoices and showOrders keep only their latest arguments.
// editStrategies stores what it was handed and returns editorAnswer, which stays empty unless a
// test sets it.
struct RecordingConsoleView final : replenish::IConsoleView {
  void showMessage(const std::string& text) override { boxes.push_back(text); }
  void showRunning(bool on) override { running = on; }
  // keep is stored as keptTicks. It is false after a new customer list arrives and true after
  // applyStrategy, as the first two console tests show.
  void showCustomers(const std::vector<CustomerBinding>& b, bool keep) override {
    customers = b;
    keptTicks = keep;
  }
  void showStrategyChoices(const std::vector<replenish::StrategyChoice>& c) override { choices = c; }
  // c is stored as changed and compared with the number of lines shown. For example, it is 100
  // with 101 lines after the first hundred and one orders, and 0 after a prune.
  void showOrders(const std::vector<ConsoleOrderLine>& l, std::size_t c) override {
    lines = l;
    changed = c;
  }
  void showHistory() override {}
  std::optional<std::vector<StrategyRow>> editStrategies(const std::vector<StrategyRow>& s) override {
    edited = s;
    return editorAnswer;
  }

  std::vector<std::string> boxes;
  bool running = false;
  std::vector<CustomerBinding> customers;
  bool keptTicks = false;
  std::vector<replenish::StrategyChoice> choices;
  std::vector<ConsoleOrderLine> lines;
  std::size_t changed = 0;
  std::vector<StrategyRow> edited;
  std::optional<std::vector<StrategyRow>> editorAnswer;
};

// Stands in for the copy engine. Each dispatch appends the filled row and keeps the latest
// bindings and strategies. stopWorkers counts its calls, and startRefusal returns whatever text a
// test puts in refusal, which is empty by default.
struct RecordingCopies final : replenish::ICopyDispatch {
  void dispatch(const UserOrderRow& filled, const std::vector<CustomerBinding>& b,
                const std::vector<StrategyRow>& s) override {
    fills.push_back(filled);
    bindings = b;
    strategies = s;
  }
  void stopWorkers() override { ++stops; }
  std::optional<std::string> startRefusal() const override { return refusal; }
  std::optional<std::string> refusal;
  std::vector<UserOrderRow> fills;
  std::vector<CustomerBinding> bindings;
  std::vector<StrategyRow> strategies;
  int stops = 0;
};

// Builds a server report for order oid from customer who. The second field is "c" followed by oid.
// The third field, fnum, is "2" only when st is "Filled" and "0" otherwise. Every report carries
// code GCQ6 and side SELL, and ot defaults to one fixed time.
UserOrderRow report(const std::string& who, const std::string& oid, const std::string& st,
                    const std::string& ot = "2026-12-17 10:00:00") {
  return {who, "c" + oid, st == "Filled" ? "2" : "0", "5.00", oid, "2599.8", st, "MKT", "SELL", ot, "GCQ6", "2", "0.0"};
}

// kFirstDay and kLastDay bound a range wide enough that SelectByTime returns every saved order.
constexpr const char* kFirstDay = "2000-01-01 00:00:00";
constexpr const char* kLastDay = "2100-01-01 00:00:00";

// Every field except id and name is fixed, so two calls with the same arguments compare equal.
StrategyRow strategy(int id, const std::string& name) {
  return {id, name, "1", "同向", "市价", "", {"黄金"}};
}

class ConsoleTest : public ::testing::Test {
 protected:
  // Each test opens the account's databases in its own temporary directory with a 32-byte key. The
  // order file there is named DO, and the busy-file test opens it directly with the same key.
  void SetUp() override { ASSERT_TRUE(databases.open(dir.path(), std::string(32, 'a'))); }
  // The console reads queryUp and clock through lambdas that capture this, so a test can take the
  // query connection down or move time forward after the console exists. init runs before the
  // console is returned, and it loads whatever the databases already hold.
  std::unique_ptr<ReplenishConsole> makeConsole() {
    auto console = std::make_unique<ReplenishConsole>(ReplenishConsole::Deps{
        view, &databases, &contracts, &copies, [this] { return queryUp; }, [this] { return clock; }});
    console->init();
    return console;
  }

  velmora::testing::TempDir dir;
  store::OrderDatabases databases;
  market::ContractStore contracts;
  RecordingConsoleView view;
  RecordingCopies copies;
  bool queryUp = true;
  // A seconds count that the console reads as the current time; tests add to it to age dispatched
  // fills.
  std::int64_t clock = 1'800'000'000;
};

TEST(ConsoleTexts, ServerWordsBecomeTheConsoleTexts) {
  const std::pair<const char*, const char*> statuses[] = {
      {"Received", "已接收"},      {"PreSubmitted", "已提交"},  {"Submitted", "已提交"},
      {"PendingSubmit", "已提交"}, {"Filled", "已成交"},        {"Inactive", "已作废"},
      {"Cancelled", "已取消"},     {"PendingCancel", "已取消"}, {"ApiPending", "ApiPending"}};
  // Several server words share one console text. Words with no mapping, such as ApiPending, TRAIL
  // and SSHORT, pass through unchanged.
  for (const auto& [in, out] : statuses) EXPECT_EQ(replenish::consoleStatusText(in), out) << in;
  EXPECT_EQ(replenish::consoleOrderTypeText("STP"), "条件止损价");
  EXPECT_EQ(replenish::consoleOrderTypeText("LMT"), "限价");
  EXPECT_EQ(replenish::consoleOrderTypeText("TRAIL"), "TRAIL");
  EXPECT_EQ(replenish::consoleSideText("SELL"), "卖");
  EXPECT_EQ(replenish::consoleSideText("SSHORT"), "SSHORT");
  // orderTimeKey packs the digits of "YYYY-MM-DD hh:mm:ss" into one number, so 2026-12-17 10:00:05
  // gives 20261217100005 and a later time gives a larger key. An empty time gives 0.
  EXPECT_EQ(replenish::orderTimeKey("2026-12-17 10:00:05"), 20261217100005);
  EXPECT_EQ(replenish::orderTimeKey(""), 0);
}

TEST(ConsoleTexts, OrderLineFormatsPricesFeesAndColours) {
  UserOrderRow row{"李四", "77", "3",        "", "1004", "3900.015", "已成交", "限价", "买", "2026-12-17 10:00:00",
                   "GCQ6", "3",  "1300.0049"};
  // A missing or zero amount shows as "---" instead of a number: cells[9] is "---" for the empty
  // fourth field here and "1.50" for "1.5" below, and cells[10] is "---" when the last field is
  // "0".
  ConsoleOrderLine line = replenish::consoleOrderLine(row, 2);
  EXPECT_EQ(line.cells[5], "1300.00");
  EXPECT_EQ(line.cells[9], "---");
  EXPECT_EQ(line.cells[10], "1300.01");  // 1300.005 rounded half up
  // Buy (买) is red and sell (卖) is green. For the status, filled is red, submitted is green and
  // cancelled is black.
  EXPECT_EQ(line.sideColour, replenish::CellColour::Red);
  EXPECT_EQ(line.statusColour, replenish::CellColour::Red);
  row = {"李四", "77", "0", "1.5", "1004", "0", "已提交", "市价", "卖", "", "GCQ6", "3", "0"};
  line = replenish::consoleOrderLine(row, 1);
  EXPECT_EQ(line.cells[9], "1.50");
  EXPECT_EQ(line.cells[10], "---");
  EXPECT_EQ(line.sideColour, replenish::CellColour::Green);
  EXPECT_EQ(line.statusColour, replenish::CellColour::Green);
  row.st = "已取消";
  EXPECT_EQ(replenish::consoleOrderLine(row, 1).statusColour, replenish::CellColour::Black);
}

TEST_F(ConsoleTest, CustomerListKeepsKnownBindingsDropsMissingAndIgnoresEmptyReplies) {
  auto console = makeConsole();
  // Replies are bracketed items split on '#'. The first item here carries a third part.
  console->onCustomerList("[demo#演示客户#x][李四#李四]");
  ASSERT_TRUE(console->takeStrategies({strategy(0, "甲")}));
  // applyStrategy takes an index into the strategy choices, where index 0 is the "无策略" entry,
  // followed by customer row indexes. Here choice 1 is strategy 0 (甲) and row 1 is 李四.
  ASSERT_TRUE(console->applyStrategy(1, {1}));
  // An empty reply and a reply with no bracketed items are both ignored, so the two bindings stay.
  console->onCustomerList("");
  console->onCustomerList("no items");
  EXPECT_EQ(console->bindings().size(), 2u);

  // A new reply replaces the list in its own order. 李四 keeps strategy 0 under the new name 小李, 王五
  // arrives unbound, and demo, which the reply leaves out, is dropped.
  console->onCustomerList("[王五#王五][李四#小李]");
  EXPECT_EQ(console->bindings(),
            (std::vector<CustomerBinding>{{"王五", "王五", "-1", "无策略"}, {"李四", "小李", "0", "甲"}}));
  EXPECT_EQ(view.customers, console->bindings());
  EXPECT_FALSE(view.keptTicks);

  // With the query connection down, refreshCustomers fails at once and shows exactly one message
  // box.
  queryUp = false;
  EXPECT_FALSE(console->refreshCustomers());
  EXPECT_EQ(view.boxes, (std::vector<std::string>{"查询服务器已断开！不能进行查询操作！"}));
}

TEST_F(ConsoleTest, ApplyNeedsATickAndStrategyChangesReachTheBindings) {
  auto console = makeConsole();
  // With no ticked rows, applyStrategy fails and shows "请选择用户！" each time, whether or not any
  // customers are listed.
  EXPECT_FALSE(console->applyStrategy(0, {}));
  console->onCustomerList("[甲#1][乙#2][丙#3]");
  EXPECT_FALSE(console->applyStrategy(0, {}));
  EXPECT_EQ(view.boxes, (std::vector<std::string>(2, "请选择用户！")));

  ASSERT_TRUE(console->takeStrategies({strategy(0, "快"), strategy(1, "慢")}));
  // The choices begin with {-1, "无策略"} and then list the strategies in order, so choice index i+1
  // is the i-th strategy.
  EXPECT_EQ(view.choices, (std::vector<replenish::StrategyChoice>{{-1, "无策略"}, {0, "快"}, {1, "慢"}}));
  ASSERT_TRUE(console->applyStrategy(1, {0, 1}));
  ASSERT_TRUE(console->applyStrategy(2, {2}));
  EXPECT_TRUE(view.keptTicks);

  // The editor renames one strategy and deletes the other; saving reaches the bindings.
  view.editorAnswer = std::vector<StrategyRow>{strategy(1, "更慢")};
  ASSERT_TRUE(console->manageStrategies());
  // The editor receives both strategies but returns only strategy 1, renamed, so strategy 0 is
  // deleted. 甲 and 乙, which were bound to 0, fall back to -1, and 丙 takes the new name.
  EXPECT_EQ(view.edited.size(), 2u);
  EXPECT_EQ(console->bindings(),
            (std::vector<CustomerBinding>{
                {"甲", "1", "-1", "无策略"}, {"乙", "2", "-1", "无策略"}, {"丙", "3", "1", "更慢"}}));
  // "无策略" unbinds.
  ASSERT_TRUE(console->applyStrategy(0, {2}));
  EXPECT_EQ(console->bindings()[2], (CustomerBinding{"丙", "3", "-1", "无策略"}));

  // Neither is possible while running.
  console->start();
  // While the console is running, applyStrategy and manageStrategies both fail and leave the
  // bindings as they were, so 甲 stays at -1.
  EXPECT_FALSE(console->applyStrategy(1, {0}));
  EXPECT_FALSE(console->manageStrategies());
  EXPECT_EQ(console->bindings()[0].strategyId, "-1");
}

TEST_F(ConsoleTest, FillIsDispatchedOnceWhileRunningAndForgottenAfterTenHours) {
  auto console = makeConsole();
  console->onCustomerList("[李四#李四]");
  // Not running: new orders are not listed.
  console->onCustomerOrder(report("李四", "1", "Submitted"));
  // Before start, a new order is not added to the list.
  EXPECT_TRUE(console->orders().empty());

  console->start();
  console->onCustomerOrder(report("李四", "1", "Submitted"));
  // The first Filled report is dispatched with its texts already converted (已成交, 卖) and with the
  // current bindings. The repeated Filled report for the same order is not dispatched again.
  console->onCustomerOrder(report("李四", "1", "Filled"));
  console->onCustomerOrder(report("李四", "1", "Filled"));
  ASSERT_EQ(copies.fills.size(), 1u);
  EXPECT_EQ(copies.fills[0].st, "已成交");
  EXPECT_EQ(copies.fills[0].an, "卖");
  EXPECT_EQ(copies.bindings, console->bindings());

  // Still remembered at exactly 10 hours; gone once the timer finds it older.
  clock += replenish::kDispatchMemorySeconds;
  // The memory check is strict. A fill exactly kDispatchMemorySeconds old is still remembered; one
  // second later, expireDispatchedFills drops it, and the same report is then dispatched a second
  // time.
  console->expireDispatchedFills();
  console->onCustomerOrder(report("李四", "1", "Filled"));
  EXPECT_EQ(copies.fills.size(), 1u);
  clock += 1;
  console->expireDispatchedFills();
  EXPECT_TRUE(console->dispatchedFills().empty());
  console->onCustomerOrder(report("李四", "1", "Filled"));
  EXPECT_EQ(copies.fills.size(), 2u);

  // Stopping clears the store's order states; a known order still updates and
  // is saved, but nothing is copied.
  contracts.upsertOrderState({"r", "1", "已成交", "", ""});
  // Stopping empties the contract store's order states, including the one upserted just above.
  console->stop();
  EXPECT_TRUE(contracts.orderStates().empty());
  // Order 2 is new while the console is stopped, so it is not listed and only order 1 remains.
  console->onCustomerOrder(report("李四", "2", "Filled"));
  EXPECT_TRUE(console->orders().size() == 1);
  console->start();
  console->onCustomerOrder(report("李四", "3", "Submitted"));
  console->stop();
  // Order 3 was listed while running, so its Filled report after the stop still updates the row
  // and is saved, yet nothing more is dispatched.
  console->onCustomerOrder(report("李四", "3", "Filled"));
  EXPECT_EQ(console->orders()[0].st, "已成交");
  EXPECT_EQ(copies.fills.size(), 2u);
  std::vector<UserOrderRow> saved;
  // Orders 1 and 3 are the two saved rows; with the requested oid ordering, order 3 comes second.
  ASSERT_TRUE(databases.orders()->SelectByTime(saved, kFirstDay, kLastDay, "oid", true, -1, 0));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].oid, "3");
  EXPECT_EQ(saved[1].st, "已成交");
}

TEST_F(ConsoleTest, ListIsNewestFirstAndPrunesOnlyFinishedOrders) {
  auto console = makeConsole();
  console->start();
  // A report without a time or a code is not listed.
  console->onCustomerOrder(report("李四", "x", "Submitted", ""));
  // A report with an empty time or an empty code is never listed.
  auto noCode = report("李四", "y", "Submitted");
  noCode.cn.clear();
  console->onCustomerOrder(noCode);
  EXPECT_TRUE(console->orders().empty());

  // at(s) formats s seconds after 10:00:00 on the test day, so at(75) gives "2026-12-17 10:01:15".
  auto at = [](int second) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-17 10:%02d:%02d", second / 60, second % 60);
    return std::string(text);
  };
  // Orders 0 to 99 arrive at 10:00:10 through 10:01:49, and "old" arrives last at 10:00:01.
  // Newest-first ordering therefore puts 99 at the front and "old" at the back, even though "old"
  // came in last.
  for (int i = 0; i < 100; ++i) console->onCustomerOrder(report("王五", std::to_string(i), "Submitted", at(i + 10)));
  console->onCustomerOrder(report("王五", "old", "Submitted", at(1)));
  EXPECT_EQ(console->orders().size(), 101u);
  EXPECT_EQ(console->orders().front().oid, "99");
  EXPECT_EQ(console->orders().back().oid, "old");
  EXPECT_EQ(view.changed, 100u);
  EXPECT_EQ(view.lines.size(), 101u);

  // Three finish; the next new order brings the list back to 100 by dropping
  // the two oldest finished ones.
  console->onCustomerOrder(report("王五", "5", "Cancelled"));
  console->onCustomerOrder(report("王五", "7", "Filled"));
  console->onCustomerOrder(report("王五", "9", "Inactive"));
  // The new order makes 102 rows, two over the limit of 100. Of the three finished orders, only 5
  // and 7 go, so 9 and the unfinished "old" remain.
  console->onCustomerOrder(report("王五", "new", "Submitted", at(200)));
  EXPECT_EQ(console->orders().size(), 100u);
  auto listed = [&](const std::string& oid) {
    return std::any_of(console->orders().begin(), console->orders().end(), [&](auto& r) { return r.oid == oid; });
  };
  EXPECT_FALSE(listed("5"));
  EXPECT_FALSE(listed("7"));
  EXPECT_TRUE(listed("9"));
  EXPECT_TRUE(listed("old"));
  EXPECT_EQ(console->orders().front().oid, "new");
  EXPECT_EQ(view.changed, 0u);
}

TEST_F(ConsoleTest, AFilledReportOlderThanAFullFinishedListIsStillCopiedAndSaved) {
  // The new row is the oldest finished one, so the prune takes it at once;
  // the console goes on with the report itself (this read freed memory).
  auto console = makeConsole();
  console->onCustomerList("[王五#王五]");
  console->start();
  // The 100 orders arrive already cancelled, at 11:00:00 through 11:01:39, so every row in the
  // full list is finished.
  for (int i = 0; i < 100; ++i) {
    char ot[32];
    std::snprintf(ot, sizeof ot, "2026-12-17 11:%02d:%02d", i / 60, i % 60);
    console->onCustomerOrder(report("王五", std::to_string(i), "Cancelled", ot));
  }
  ASSERT_EQ(console->orders().size(), 100u);
  const auto old = report("王五", "old", "Filled", "2026-12-17 09:00:00");
  console->onCustomerOrder(old);

  EXPECT_EQ(console->orders().size(), 100u);
  EXPECT_EQ(view.changed, view.lines.size());
  // The dispatched row has fnum "2", which report sets because the status is Filled, even though
  // the row itself was pruned from the list.
  ASSERT_EQ(copies.fills.size(), 1u);
  EXPECT_EQ(copies.fills[0].oid, "old");
  EXPECT_EQ(copies.fills[0].ot, old.ot);
  EXPECT_EQ(copies.fills[0].fnum, "2");
  std::vector<UserOrderRow> saved;
  // Querying from old.ot to old.ot finds exactly the one row saved at that time.
  ASSERT_TRUE(databases.orders()->SelectByTime(saved, old.ot, old.ot, "", true, -1, 0));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].oid, "old");
  EXPECT_EQ(saved[0].st, "已成交");
  // Reported again (the server's re-report of the day): known, not copied twice.
  console->onCustomerOrder(old);
  // The count stays at 1 although the row no longer appears in the list.
  EXPECT_EQ(copies.fills.size(), 1u);
}

// Another process (a second client of the account, the sqlcipher tool) is
// writing to the order file: the fill is still copied at once, and its row
// is saved once the file is free, not dropped after the busy wait.
TEST_F(ConsoleTest, AFillIsCopiedAndSavedWhileAnotherConnectionHoldsTheOrderFile) {
  auto console = makeConsole();
  console->onCustomerList("[李四#李四]");
  console->start();
  sqlite3* other = nullptr;
  // A second connection opens DO with the same key. BEGIN IMMEDIATE then takes the write lock, so
  // the console cannot write its row while the lock is held.
  ASSERT_EQ(sqlite3_open_v2(dir.file("DO").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string key(32, 'a');
  ASSERT_EQ(sqlite3_key(other, key.data(), static_cast<int>(key.size())), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

  console->onCustomerOrder(report("李四", "1", "Filled"));
  // The fill is dispatched while the lock is still held.
  EXPECT_EQ(copies.fills.size(), 1u);
  // No console call follows the rollback and close, yet the query below finds the row.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  std::vector<UserOrderRow> saved;
  ASSERT_TRUE(databases.orders()->SelectByTime(saved, kFirstDay, kLastDay, "", true, -1, 0));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].st, "已成交");
}

TEST_F(ConsoleTest, EditsAreStoredWhenTheyAreMade) {
  auto console = makeConsole();
  // Reads both tables afresh on each call, so every check sees what the console has written up to
  // that point.
  auto stored = [&] {
    std::vector<CustomerBinding> bindings;
    std::vector<StrategyRow> strategies;
    EXPECT_TRUE(databases.users()->SelectAll(bindings, "", true, -1, 0));
    EXPECT_TRUE(databases.strategies()->SelectAll(strategies, "", true, -1, 0));
    return std::make_pair(bindings, strategies);
  };
  console->onCustomerList("[甲#1][乙#2]");
  // The customer list is stored as soon as it arrives.
  EXPECT_EQ(stored().first.size(), 2u);
  ASSERT_TRUE(console->takeStrategies({strategy(3, "快")}));
  EXPECT_EQ(stored().second, (std::vector<StrategyRow>{strategy(3, "快")}));
  ASSERT_TRUE(console->applyStrategy(1, {1}));
  EXPECT_EQ(stored().first, console->bindings());
  EXPECT_EQ(stored().first[1].strategyName, "快");
  // Deleting the strategy unbinds 乙 in the table too.
  ASSERT_TRUE(console->takeStrategies({}));
  EXPECT_EQ(stored().first[1].strategyId, "-1");
}

TEST_F(ConsoleTest, StartIsRefusedWhileTheCopyEngineCannotStart) {
  auto console = makeConsole();
  copies.refusal = "复制记录文件“/x/DL”无法读取";
  EXPECT_FALSE(console->start());
  EXPECT_FALSE(console->running());
  EXPECT_FALSE(view.running);
  ASSERT_EQ(view.boxes.size(), 1u);
  // The refusal text is the only message box shown, and neither the console nor the view is marked
  // as running.
  EXPECT_EQ(view.boxes[0], *copies.refusal);
  copies.refusal.reset();
  EXPECT_TRUE(console->start());
  EXPECT_TRUE(view.running);
}

TEST_F(ConsoleTest, CloseStoresEverythingAndTheNextStartLoadsIt) {
  {
    auto console = makeConsole();
    console->onCustomerList("[甲#1][乙#2]");
    ASSERT_TRUE(console->takeStrategies({strategy(3, "快")}));
    ASSERT_TRUE(console->applyStrategy(1, {0, 1}));
    // A reply without 乙 drops its binding.
    console->onCustomerList("[甲#1]");
    console->start();
    console->onCustomerOrder(report("甲", "9", "Submitted"));
    // close stops the copy workers; the count must be exactly one.
    console->close();
    EXPECT_EQ(copies.stops, 1);
  }
  EXPECT_EQ(copies.stops, 1);  // once, although the destructor closes as well
  std::vector<UserOrderRow> working;
  // The working order 9 is found in the order table with its submitted text.
  ASSERT_TRUE(databases.orders()->SelectByTime(working, kFirstDay, kLastDay, "", true, -1, 0));
  ASSERT_EQ(working.size(), 1u);
  EXPECT_EQ(working[0].st, "已提交");

  // Resetting the view means the checks below see only what the new console's init showed.
  view = {};
  auto console = makeConsole();
  // init loads the stored strategy and bindings, and 乙 stays absent because the last list reply
  // dropped it. The view receives the bindings and two choices, 无策略 and 快, the console is not
  // running, and the order list starts empty.
  EXPECT_EQ(console->strategies(), (std::vector<StrategyRow>{strategy(3, "快")}));
  EXPECT_EQ(console->bindings(), (std::vector<CustomerBinding>{{"甲", "1", "3", "快"}}));
  EXPECT_EQ(view.customers, console->bindings());
  EXPECT_EQ(view.choices.size(), 2u);
  EXPECT_FALSE(view.running);
  EXPECT_TRUE(console->orders().empty());
}

}  // namespace
