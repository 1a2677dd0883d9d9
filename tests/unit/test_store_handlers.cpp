/*
 * Tests StoreHandlers, which take contract lists, share lists, quotes and depth books sent through
 * a Hub and merge them into a ContractStore. Each test checks both the store and the listener
 * callbacks. The fixture wires loop, hub, store and handlers in member order, records merged board
 * names and touched row counts, and creates the watchlist board before each test. Every assertion
 * runs straight after hub.send, so the tests rely on the handlers having finished by the time send
 * returns on this dispatcher.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/market/store_handlers.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"

using namespace velmora::market;
using velmora::platform::Hub;
using velmora::platform::Msg;
using velmora::platform::PlainLoopDispatcher;

namespace {

// Members are built in declaration order, and hub needs loop while handlers need hub and store.
// Reordering these fields would hand uninitialised objects to the constructors.
struct StoreHandlersTest : ::testing::Test {
  PlainLoopDispatcher loop;
  Hub hub{loop};
  ContractStore store;
  StoreHandlers handlers{hub, store};
  std::vector<std::string> merged;
  std::vector<std::size_t> touchedCounts;

  // The listener is set before the watchlist is created, so the watchlist's own merge is recorded
  // too. That is why merged starts with kWatchlistBoardName. The third callback is left empty, and
  // the depth test fills it later through listener().
  void SetUp() override {
    handlers.setListener(
        {[this](const std::string& name) { merged.push_back(name); },
         [this](const QuoteMessage&, const QuoteUpdateResult& rows) { touchedCounts.push_back(rows.count); },
         {}});
    handlers.createWatchlistBoard();
  }

  // Builds one board: a header for 黄金 with two gold contracts keyed by code.
  static ContractList goldList() {
    ContractList list;
    list.header = {"GC", "黄金", "COMEX"};
    list.contracts["GC2702"] = {"GC2702", "美黄金2702", 5, "NULL"};
    list.contracts["GC2704"] = {"GC2704", "美黄金2704", 3, "NULL"};
    return list;
  }

  // Only the code and the last price are filled in. That is all the store lookups and assertions
  // below read.
  static QuoteMessage quote(const std::string& code, const std::string& last) {
    QuoteMessage m;
    m.latest.code = code;
    m.latest.last = last;
    return m;
  }
};

// The expected merges trace as follows. The watchlist is created first. The gold list gives 黄金 and
// then the watchlist. The empty share list still merges the A股 board and the watchlist, and the
// second share list does the same again. The boards come out as 黄金, A股, watchlist, and A股 holds
// the two shares from the second list.
TEST_F(StoreHandlersTest, ContractListsAndTheShareListBecomeBoardsInRankOrder) {
  ContractList list = goldList();
  hub.send(Msg::ContractList, list);
  std::vector<AShareEntry> empty;
  hub.send(Msg::ShareList, empty);
  std::vector<AShareEntry> shares{{"0", "600000", "浦发银行", "1"}, {"1", "000001", "平安银行", "1"}};
  hub.send(Msg::ShareList, shares);

  auto boards = store.snapshotBoards();
  ASSERT_EQ(boards.size(), 3u);
  EXPECT_EQ(boards[0].name, "黄金");
  EXPECT_EQ(boards[1].name, "A股");
  EXPECT_EQ(boards[1].contracts.size(), 2u);
  EXPECT_EQ(boards[2].name, kWatchlistBoardName);
  // Share codes also get market info; for 600000 the test expects the code "CSM_P".
  EXPECT_EQ(store.findMarketInfo("600000")->marketCode, "CSM_P");
  // Every merge refreshes its board and the watchlist.
  EXPECT_EQ(merged, (std::vector<std::string>{kWatchlistBoardName, "黄金", kWatchlistBoardName, "A股",
                                              kWatchlistBoardName, "A股", kWatchlistBoardName}));
}

// GC2704 sits on both its board and the watchlist, so its one quote touches 2 rows. That gives
// touchedCounts {2}. The unknown code and the empty code each count as dropped and reach no
// callback.
TEST_F(StoreHandlersTest, QuotesForKnownCodesReachTheBoardAndTheWatchlistOthersAreDropped) {
  ContractList list = goldList();
  hub.send(Msg::ContractList, list);
  ASSERT_TRUE(store.addToWatchlist("GC2704"));

  hub.send(Msg::Quote, quote("GC2704", "2031.5"));
  hub.send(Msg::Quote, quote("XX9999", "1"));
  hub.send(Msg::Quote, quote("", "1"));

  EXPECT_EQ(store.findContract("GC2704")->quote.last, "2031.5");
  EXPECT_EQ(store.copyBoard(kWatchlistBoardName)->contracts.at(0).quote.last, "2031.5");
  EXPECT_EQ(touchedCounts, std::vector<std::size_t>{2});
  EXPECT_EQ(handlers.quotesApplied(), 1u);
  EXPECT_EQ(handlers.quotesDropped(), 2u);
}

// QuoteBatch holds pointers to these local messages, so they must outlive the send. The unknown
// code is skipped without breaking the batch. The rest apply in order, so the later GC2704 price
// 2032.0 overwrites 2031.5, and 3 are applied and 1 dropped.
TEST_F(StoreHandlersTest, AGatewayBatchAppliesEachOfItsQuotesInOrder) {
  ContractList list = goldList();
  hub.send(Msg::ContractList, list);
  std::vector<std::string> codes;
  handlers.listener().quoteUpdated = [&](const QuoteMessage& m, const QuoteUpdateResult&) {
    codes.push_back(m.latest.code);
  };
  const QuoteMessage first = quote("GC2704", "2031.5");
  const QuoteMessage unknown = quote("XX9999", "1");
  const QuoteMessage second = quote("GC2702", "2029.0");
  const QuoteMessage again = quote("GC2704", "2032.0");
  const std::vector<const QuoteMessage*> messages{&first, &unknown, &second, &again};
  hub.send(Msg::Quote, QuoteBatch(messages));

  EXPECT_EQ(codes, (std::vector<std::string>{"GC2704", "GC2702", "GC2704"}));
  EXPECT_EQ(store.findContract("GC2704")->quote.last, "2032.0");
  EXPECT_EQ(store.findContract("GC2702")->quote.last, "2029.0");
  EXPECT_EQ(handlers.quotesApplied(), 3u);
  EXPECT_EQ(handlers.quotesDropped(), 1u);
}

// The book is filled from a wire string through apply(). The listener receives the book itself
// together with the same record toDepthRecord gives for it.
TEST_F(StoreHandlersTest, DepthBooksReachTheListenerAsRecords) {
  std::string code;
  DepthRecord seen;
  handlers.listener().depthArrived = [&](const DepthBook& b, const DepthRecord& r) {
    code = b.code;
    seen = r;
  };
  DepthBook book;
  book.code = "CL2702";
  book.apply("[0][1][1][71.25][8]@");
  hub.send(Msg::DepthBookUpdate, book);
  EXPECT_EQ(code, "CL2702");
  EXPECT_EQ(seen, toDepthRecord(book));
}

}  // namespace
