// The copy engine on its real parts: the contract store, the hub with a
// place-order handler on the GUI thread, the cancel on a connection, and the
// ledger on a SQLCipher file; restarts are a new engine over the same file.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>

#include "client/replenish/copy_broker.h"
#include "client/replenish/copy_engine.h"
#include "client/replenish/copy_ledger.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using namespace std::chrono_literals;
using replenish::CopyEngine;
using replenish::CopyLedger;
using store::CopyRecord;

namespace {

// The key the ledger file is opened with on every start, so each restart reads the same file.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Records every text sent on the connection. The list is guarded by a mutex because sends and the
// test's reads may come from different threads.
class RecordingSender final : public gateway::IMessageSender {
 public:
  bool send(const std::string& text) override {
    std::lock_guard lock(m);
    sent.push_back(text);
    return true;
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(m);
    return sent;
  }
  std::mutex m;
  std::vector<std::string> sent;
};

class ProxyTradeOnly final : public gateway::IConnectionLookup {
 public:
  // Hands out the recording sender only for the proxy-trade connection type and null for any
  // other, so cancel texts can be read back from lookup.sender.
  std::shared_ptr<gateway::IMessageSender> lookup(int type, const std::string&) const override {
    return type == gateway::kTypeProxyTrade ? sender : nullptr;
  }
  std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
};

market::Contract contract(const std::string& code, const std::string& last) {
  market::Contract c;
  c.code = code;
  c.name = code;
  c.quote.code = code;
  c.quote.last = last;
  return c;
}

// A filled order of customer 李四. cid is "c" plus the oid, qy equals the filled fnum, and side
// defaults to 买. ot is left empty unless a test stamps an order time.
store::UserOrderRow fill(std::string oid, std::string code, std::string fnum, std::string ps, std::string side = "买") {
  store::UserOrderRow r;
  r.clientName = "李四";
  r.cid = "c" + oid;
  r.oid = std::move(oid);
  r.fnum = std::move(fnum);
  r.qy = r.fnum;
  r.ps = std::move(ps);
  r.st = "已成交";
  r.an = std::move(side);
  r.cn = std::move(code);
  r.ot = "";
  return r;
}

class CopyEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CLF7 starts at last 100.00 and SIH7 at 17.1; limit prices and slippage checks are measured
    // from these.
    market::Board oil{"原油", {{"CLF7", {"CL", "原油", ""}}}, {contract("CLF7", "100.00")}};
    market::Board silver{"白银", {{"SIH7", {"SI", "白银", ""}}}, {contract("SIH7", "17.1")}};
    store.mergeBoard(oil);
    store.mergeBoard(silver);
    // Stands in for the order server on the hub. It returns the next queued refusal code, if any.
    // On 0 it records the request, and for a market order, unless reportMarketFills is cleared, it
    // reports the order filled at once under order number 8000 plus the count placed.
    hub.on(platform::Msg::PlaceOrder, [this](const platform::Message& m) {
      const auto* request = m.payload<gateway::NewOrderRequest>();
      std::lock_guard lock(mutex);
      int result = 0;
      if (!refusals.empty()) {
        result = refusals.front();
        refusals.pop_front();
      }
      if (result == 0 && request) {
        placed.push_back(*request);
        // The server's report of a market order: filled at once.
        if (reportMarketFills && request->priceType == "M") {
          store.upsertOrderState({request->clientReference, std::to_string(8000 + placed.size()), "已成交",
                                  request->quantity, request->quantity});
        }
      }
      return result;
    });
    start();
  }
  // Destroys the engine first, while the ledger, broker and hub it was given are all still alive.
  void TearDown() override { engine.reset(); }

  // A start of the client: the ledger read from its file, a fresh engine.
  void start() {
    // The engine goes before the ledger it was built on is replaced; the table then reopens the
    // same file, as a restarted client would.
    engine.reset();
    table = std::make_unique<store::CDBCopyLedger>(dir.file("DL"), kKey);
    ledger = std::make_unique<CopyLedger>(table.get());
    ledger->setListener([this](const CopyRecord& r) {
      std::lock_guard lock(mutex);
      changes.push_back(r);
    });
    replenish::CopyTimings fast{5ms, 10ms, 2000ms, 200ms};
    // The engine's waits run through the hub, so PlaceOrder handlers and other queued messages are
    // dispatched while the engine waits.
    engine = std::make_unique<CopyEngine>(broker, *ledger, fast, [this](const auto& done, auto timeout) {
      return hub.waitDispatching(done, timeout, 1ms);
    });
  }

  // Waits up to five seconds, dispatching the hub every millisecond, and is true once done holds.
  bool until(const std::function<bool()>& done) { return hub.waitDispatching(done, 5s, 1ms); }
  std::vector<gateway::NewOrderRequest> orders() {
    std::lock_guard lock(mutex);
    return placed;
  }
  // Ledger rows are keyed by customer, oid and filled lots, so a later fill of the same order with
  // more lots is a row of its own.
  std::optional<CopyRecord> row(const std::string& oid, const std::string& fnum) {
    return ledger->find({"李四", oid, fnum});
  }
  bool rowIn(const std::string& oid, const std::string& fnum, const std::string& state) {
    auto r = row(oid, fnum);
    return r && r->state == state;
  }
  // Passes the fixture's current bindings and strategies, so a test can rebind a customer between
  // dispatches.
  void dispatch(const store::UserOrderRow& r) { engine->dispatch(r, bindings, strategies); }
  void setLast(const std::string& code, const std::string& last) {
    market::Quote q;
    q.code = code;
    q.last = last;
    store.updateQuote(q);
  }

  velmora::testing::TempDir dir;
  market::ContractStore store;
  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  ProxyTradeOnly lookup;
  replenish::StoreCopyBroker broker{store, hub, lookup};
  std::unique_ptr<store::CDBCopyLedger> table;
  std::unique_ptr<CopyLedger> ledger;
  std::unique_ptr<CopyEngine> engine;
  // 李四 is bound to strategy 0 and 王五 to -1, which no strategy has. Strategy 0 copies twice the
  // lots, reversed and at market, for 原油 and 白银. Strategy 1 copies once, same side, as a limit
  // order, for 原油 only.
  std::vector<store::CustomerBinding> bindings{{"李四", "李四", "0", "跟单"}, {"王五", "王五", "-1", "无策略"}};
  std::vector<store::StrategyRow> strategies{{0, "跟单", "2", "反向", "市价", "3", {"原油", "白银"}},
                                             {1, "限价", "1", "同向", "限价", "3", {"原油"}}};
  std::mutex mutex;
  // Refusal codes the place-order handler returns in turn, before it accepts orders again.
  std::deque<int> refusals;
  bool reportMarketFills = true;
  std::vector<gateway::NewOrderRequest> placed;
  std::vector<CopyRecord> changes;
};

TEST_F(CopyEngineTest, AMarketCopyIsPlacedOnceWhateverReportsTheFillAgain) {
  dispatch(fill("9001", "SIH7", "3", "51.3702"));
  dispatch(fill("9001", "SIH7", "3", "51.3702"));  // a repeated push
  ASSERT_TRUE(until([&] { return rowIn("9001", "3", "done"); }));
  auto sent = orders();
  ASSERT_EQ(sent.size(), 1u);
  // Market copies are priced off the last 17.1, but only the 6 lots and the reversed side follow
  // from the strategy.
  EXPECT_EQ(sent[0].quantity, "6");  // 3 lots × 2
  EXPECT_EQ(sent[0].side, "S");      // a buy copied 反向
  EXPECT_EQ(sent[0].priceType, "M");
  EXPECT_EQ(sent[0].price, "17.120000");
  EXPECT_EQ(sent[0].replicated, 1);
  EXPECT_EQ(row("9001", "3")->cid, sent[0].clientReference);
  // The ledger keeps the sent text: code, price, lots, side, type and reference joined by '|'.
  EXPECT_EQ(row("9001", "3")->order, "neworder@SIH7|17.120000|6|S|M|" + sent[0].clientReference + "|");

  // A restart, and the day's orders reported again.
  start();
  engine->resume();
  dispatch(fill("9001", "SIH7", "3", "51.3702"));
  // A later fill of more lots of the same order is a new fill.
  dispatch(fill("9001", "SIH7", "4", "68.5"));
  ASSERT_TRUE(until([&] { return rowIn("9001", "4", "done"); }));
  EXPECT_EQ(orders().size(), 2u);
  // The ledger's states in order, as the listener saw them.
  std::vector<std::string> states;
  for (const auto& c : changes) states.push_back(c.state);
  // Two copies, each going through planned, sent and done. The repeated 3-lot fill added no row.
  EXPECT_EQ(states, (std::vector<std::string>{"planned", "sent", "done", "planned", "sent", "done"}));
}

TEST_F(CopyEngineTest, NoCopyWithoutABoundStrategyOrOutsideTheStrategysBoards) {
  auto other = fill("9002", "SIH7", "1", "17");
  other.clientName = "王五";  // "无策略"
  dispatch(other);
  bindings[0].strategyId = "7";  // a strategy that no longer exists
  dispatch(fill("9003", "SIH7", "1", "17"));
  bindings[0].strategyId = "1";  // limit strategy for 原油 only
  dispatch(fill("9004", "SIH7", "1", "17"));
  dispatch(fill("9005", "NOPE", "1", "17"));  // not in the store: recorded, not sent
  ASSERT_TRUE(until([&] { return rowIn("9005", "1", "failed"); }));
  // Waits until a worker has run and checks that the fill outside strategy 1's boards was never
  // recorded.
  EXPECT_TRUE(until([&] { return engine->workerCount() > 0 && !ledger->known({"李四", "9004", "1"}); }));
  EXPECT_TRUE(orders().empty());
  // Only the fill with a code missing from the store is recorded, as failed. The other three were
  // skipped before any row existed.
  EXPECT_EQ(ledger->rows().size(), 1u);
}

TEST_F(CopyEngineTest, ALimitCopyPastItsThresholdIsReplacedAtMarketWithTheUnfilledLots) {
  bindings[0].strategyId = "1";
  dispatch(fill("9010", "CLF7", "5", "500.00"));
  ASSERT_TRUE(until([&] { return orders().size() == 1; }));
  auto limit = orders()[0];
  EXPECT_EQ(limit.priceType, "L");
  EXPECT_EQ(limit.price, "100.000000");
  // Here the fourth and fifth fields are 0 of 5 lots filled; 已提交 with order number 77 turns the
  // row to working.
  store.upsertOrderState({limit.clientReference, "77", "已提交", "0", "5"});
  ASSERT_TRUE(until([&] { return rowIn("9010", "5", "working"); }));
  EXPECT_EQ(row("9010", "5")->oid, "77");

  // With CL's tick of 0.01, 100.03 is three ticks from the limit of 100.00; a cancel only follows
  // at four, at 100.04.
  setLast("CLF7", "100.03");  // at the threshold: not enough
  // Gives several 5 ms polls the chance to cancel wrongly.
  std::this_thread::sleep_for(30ms);
  EXPECT_TRUE(lookup.sender->texts().empty());
  setLast("CLF7", "100.04");
  ASSERT_TRUE(until([&] { return !lookup.sender->texts().empty(); }));
  EXPECT_EQ(lookup.sender->texts()[0], "cancleorder@77");
  // The cancel report shows 2 of 5 lots filled, so the replacement market order carries the 3
  // unfilled lots under a new reference.
  store.upsertOrderState({limit.clientReference, "77", "已取消", "2", "5"});
  ASSERT_TRUE(until([&] { return orders().size() == 2 && rowIn("9010", "5", "replaced"); }));
  auto market = orders()[1];
  EXPECT_EQ(market.priceType, "M");
  EXPECT_EQ(market.quantity, "3");
  EXPECT_EQ(market.side, "B");
  EXPECT_NE(market.clientReference, limit.clientReference);
  EXPECT_TRUE(until([&] { return row("9010", "5")->sendConfirmed; }));
}

TEST_F(CopyEngineTest, ACancelThatTurnsIntoAFillPlacesNoMarketOrder) {
  bindings[0].strategyId = "1";
  dispatch(fill("9020", "CLF7", "1", "100.00"));
  ASSERT_TRUE(until([&] { return orders().size() == 1; }));
  store.upsertOrderState({orders()[0].clientReference, "78", "已提交", "0", "1"});
  // One point past the limit, well beyond the threshold, starts the cancel of order 78.
  setLast("CLF7", "101");
  ASSERT_TRUE(until([&] { return !lookup.sender->texts().empty(); }));
  // Unanswered cancels are sent again after six polls.
  ASSERT_TRUE(until([&] { return lookup.sender->texts().size() >= 2; }));
  // The answer to the cancel is a fill, so the row is done and no market order follows.
  store.upsertOrderState({orders()[0].clientReference, "78", "已成交", "1", "1"});
  ASSERT_TRUE(until([&] { return rowIn("9020", "1", "done"); }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(orders().size(), 1u);
}

TEST_F(CopyEngineTest, RefusedSendsAreRetriedAndAStopMarksTheRowUnsent) {
  // Three refusals in a row are absorbed by retries, and the fourth attempt is placed.
  refusals = {-4, -4, -4};
  dispatch(fill("9030", "SIH7", "1", "17"));
  ASSERT_TRUE(until([&] { return rowIn("9030", "1", "done"); }));
  EXPECT_EQ(orders().size(), 1u);
  EXPECT_TRUE(refusals.empty());

  // Refused until the client stops: known unsent, so the next start sends it.
  refusals.assign(1000, -4);
  dispatch(fill("9031", "SIH7", "1", "17"));
  ASSERT_TRUE(until([&] { return row("9031", "1").has_value(); }));
  // Stopping the workers while sends are still refused leaves the row planned and noted 未发送. The
  // next start then sends it.
  engine->stopWorkers();
  EXPECT_EQ(row("9031", "1")->state, "planned");
  EXPECT_EQ(row("9031", "1")->note, "未发送");
  refusals.clear();
  start();
  engine->resume();
  ASSERT_TRUE(until([&] { return rowIn("9031", "1", "done"); }));
  EXPECT_EQ(orders().size(), 2u);

  // Sent, but the server never answers (the connection dropped under it):
  // marked for the operator, not assumed done.
  reportMarketFills = false;
  dispatch(fill("9032", "SIH7", "1", "17"));
  ASSERT_TRUE(until([&] { return rowIn("9032", "1", "failed"); }));
  EXPECT_NE(row("9032", "1")->note.find("未收到委托回报"), std::string::npos);
}

TEST_F(CopyEngineTest, ARestartSettlesEveryRowLeftBehind) {
  auto stored = [&](std::string oid, std::string state, std::string type, bool confirmed, std::string note = {}) {
    // Writes ledger rows straight into the file before a start, to show how resume treats each
    // state.
    CopyRecord r{"李四", oid, "1",   1,           "CLF7", "B", type, "100.000000",
                 "1",    "3", state, "ref" + oid, "",     "",  note, confirmed};
    // Working rows get the order number "5" plus the oid, so row 3 is order 53 and is cancelled
    // below as cancleorder@53.
    if (state == "working") r.oid = "5" + oid;
    ASSERT_TRUE(table->Insert(r));
  };
  stored("1", "planned", "L", false);  // killed between the commit and the send
  stored("2", "planned", "M", false, "未发送");
  stored("3", "working", "L", true);
  stored("4", "replaced", "M", false);
  stored("5", "done", "M", true);
  stored("6", "guarded", "M", false);
  start();
  engine->resume();
  // On resume, a planned row noted 未发送 is sent with its stored reference ref2. A planned row
  // without that note, and a replaced row, become failed, since whether they were sent cannot be
  // told. Done and guarded rows stay as they are.
  ASSERT_TRUE(until([&] { return rowIn("2", "1", "done"); }));
  EXPECT_EQ(row("1", "1")->state, "failed");
  EXPECT_EQ(row("4", "1")->state, "failed");
  EXPECT_NE(row("1", "1")->note.find("无法确认"), std::string::npos);
  ASSERT_EQ(orders().size(), 1u);
  EXPECT_EQ(orders()[0].clientReference, "ref2");

  // The watch of the working limit copy resumed.
  store.upsertOrderState({"ref3", "53", "已提交", "0", "1"});
  setLast("CLF7", "100.04");
  ASSERT_TRUE(until([&] { return !lookup.sender->texts().empty(); }));
  EXPECT_EQ(lookup.sender->texts()[0], "cancleorder@53");
  // Every fill of the file is known: none is copied again.
  for (const char* oid : {"1", "2", "3", "4", "5", "6"}) {
    dispatch(fill(oid, "CLF7", "1", "100"));
  }
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(orders().size(), 1u);
}

TEST_F(CopyEngineTest, GuardsAndShadowRecordWithoutSending) {
  // Under the first guard set for strategy 0, a fill stamped years back is guarded instead of
  // copied.
  ASSERT_TRUE(ledger->saveGuard({0, 0, 60}));
  auto old = fill("9040", "SIH7", "1", "17");
  old.ot = "2020-01-01 09:00:00";
  dispatch(old);
  ASSERT_TRUE(until([&] { return rowIn("9040", "1", "guarded"); }));

  // With CL-style slippage set to 5 ticks and silver's tick of 0.005, 17.5 is (17.5 − 17.1) /
  // 0.005 = 80 ticks away and guarded. 17.11 is 2 ticks away and sent.
  ASSERT_TRUE(ledger->saveGuard({0, 5, 0}));
  dispatch(fill("9041", "SIH7", "1", "17.5"));  // 80 ticks from the last price 17.1
  ASSERT_TRUE(until([&] { return rowIn("9041", "1", "guarded"); }));
  EXPECT_NE(row("9041", "1")->note.find("80"), std::string::npos);
  dispatch(fill("9042", "SIH7", "1", "17.11"));
  ASSERT_TRUE(until([&] { return rowIn("9042", "1", "done"); }));

  // In shadow mode the copy is recorded as shadow and no order is placed; the one order so far is
  // 9042.
  engine->setShadow("李四", true);
  dispatch(fill("9043", "SIH7", "1", "17.1"));
  ASSERT_TRUE(until([&] { return rowIn("9043", "1", "shadow"); }));
  EXPECT_EQ(orders().size(), 1u);
  // The guards live beside the strategies and survive a restart.
  start();
  EXPECT_EQ(ledger->guardOf(0)->maxSlippageTicks, 5);
}

// The operator's ticket limits hold for copies, and the caps per copy, per
// customer and day, per contract and day and on the multiple: a copy over
// one is a guarded row with the reason, never an order.
TEST_F(CopyEngineTest, CopiesOverATicketLimitOrACapAreGuardedNotSent) {
  // A ticket limit of one lot per order for CL, given to a local broker; the fixture's engine is
  // replaced by one built on it.
  desk::DeskSettings settings;
  settings.limits["CL"] = desk::CategoryLimits{1, 0, 1};
  replenish::StoreCopyBroker limited{store, hub, lookup, nullptr, settings};
  engine = std::make_unique<CopyEngine>(
      limited, *ledger, replenish::CopyTimings{5ms, 10ms, 2000ms, 200ms},
      [this](const auto& done, auto timeout) { return hub.waitDispatching(done, timeout, 1ms); });
  engine->setCaps({0, 2, 0, 100});
  struct Case {
    const char* oid;
    const char* code;
    replenish::CopyCaps caps;
    const char* state;
    const char* note;
  };
  // Strategy 0 copies twice the filled lots.
  const Case cases[] = {
      {"9060", "CLF7", {0, 2, 0, 100}, "guarded", "超过单笔最大数量限制：CL 每笔最多 1 ！"},
      {"9061", "SIH7", {0, 2, 0, 100}, "done", ""},
      {"9062", "SIH7", {0, 2, 0, 100}, "done", ""},
      {"9063", "SIH7", {0, 2, 0, 100}, "guarded", "超过客户每日最大复制笔数：李四 今日已复制 2 笔（上限 2 笔）"},
      {"9064",
       "SIH7",
       {0, 0, 5, 100},
       "guarded",
       "超过合约每日最大复制手数：SIH7 今日已复制 4 手，本笔 2 手（上限 5 手）"},
      {"9065", "SIH7", {1, 0, 0, 100}, "guarded", "超过每笔复制最大手数：本笔 2 手（上限 1 手）"},
      {"9066", "SIH7", {0, 0, 0, 1}, "guarded", "策略倍数 2 超过上限 1"},
      {"9067", "SIH7", {0, 3, 6, 2}, "done", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oid);
    engine->setCaps(c.caps);
    dispatch(fill(c.oid, c.code, "1", "17.1"));
    // Waits until the row has left planned and sent, so its final state can be read.
    ASSERT_TRUE(until(
        [&] { return row(c.oid, "1") && row(c.oid, "1")->state != "planned" && row(c.oid, "1")->state != "sent"; }));
    EXPECT_EQ(row(c.oid, "1")->state, c.state);
    EXPECT_EQ(row(c.oid, "1")->note, c.note);
  }
  auto sent = orders();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& o : sent) EXPECT_EQ(o.code, "SIH7");
  // The engine built on the local broker is destroyed before that broker goes out of scope.
  engine.reset();
}

TEST_F(CopyEngineTest, ThePoolGrowsOnlyWhenEveryWorkerIsBusy) {
  bindings[0].strategyId = "1";
  // A limit copy keeps its worker busy while it watches the price.
  dispatch(fill("9050", "CLF7", "1", "100"));  // a limit watch keeps its worker busy
  ASSERT_TRUE(until([&] { return orders().size() == 1; }));
  EXPECT_EQ(engine->workerCount(), 1u);
  bindings[0].strategyId = "0";
  // With the only worker busy, a market copy needs a second worker.
  dispatch(fill("9051", "SIH7", "1", "17"));
  ASSERT_TRUE(until([&] { return rowIn("9051", "1", "done"); }));
  EXPECT_EQ(engine->workerCount(), 2u);
  ASSERT_TRUE(until([&] { return engine->idleWorkerCount() == 1; }));
  // Once one worker is idle again, the next copy reuses it and the pool stays at two.
  dispatch(fill("9052", "SIH7", "1", "17"));
  ASSERT_TRUE(until([&] { return rowIn("9052", "1", "done"); }));
  EXPECT_EQ(engine->workerCount(), 2u);
  engine->stopWorkers();
  // stopWorkers leaves no detached worker behind.
  EXPECT_EQ(engine->detachedWorkers(), 0u);
}

}  // namespace

// At start-up a resumed copy asks for the day's orders; before the query
// server has logged in the desk would only tell the operator it is down.
TEST(StoreCopyBroker, AsksForTheDaysOrdersOnlyOnceTheQueryServerHasLoggedIn) {
  market::ContractStore store;
  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  ProxyTradeOnly lookup;
  gateway::ConnectionStates states;
  replenish::StoreCopyBroker broker{store, hub, lookup, &states};
  int queries = 0;
  hub.on(platform::Msg::AllOrdersQuery, [&](const platform::Message&) {
    ++queries;
    return 0;
  });
  // The query server has not logged in yet, so this request must not reach the hub.
  broker.requestOrderStates();
  // Pumps the hub for 50 ms so that any queued query would have been dispatched.
  hub.waitDispatching([] { return false; }, 50ms, 1ms);
  EXPECT_EQ(queries, 0);
  states.query = gateway::kLoggedIn;
  // After login the same call dispatches exactly one AllOrdersQuery.
  broker.requestOrderStates();
  EXPECT_TRUE(hub.waitDispatching([&] { return queries == 1; }, 2s, 1ms));
}
