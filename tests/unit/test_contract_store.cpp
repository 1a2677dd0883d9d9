/*
 * Exercises the contract store with boards built the way the client builds them. Boards are merged
 * by name and kept in a fixed rank order, and contracts inside a board are sorted by descending
 * weight. A quote update reaches the first board holding the code and the watchlist copy. The
 * watchlist fills from saved codes as their boards arrive. Lookups by code, name and row, and
 * market rules picked by market-code prefix, are checked. Further tests cover the order-state
 * cache with its trimming, reads from other threads during writes, and thousands of rows through
 * merges and removals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "client/market/contract_store.h"
#include "client/records/contract_list.h"

using namespace velmora::market;
using Codes = std::vector<std::string>;

namespace {

// The watchlist board's name as a std::string, for merges and lookups by board name.
const std::string kWatch(kWatchlistBoard);

// Maps every contract to the given market code under the board's name and names it 名 plus its
// code. Each quote already carries the matching code and name, so updateQuote and the name lookups
// find it.
Board board(const std::string& name, const std::string& marketCode,
            std::vector<std::pair<std::string, std::int32_t>> contracts) {
  Board b;
  b.name = name;
  for (auto& [code, weight] : contracts) {
    b.map[code] = MarketInfo{marketCode, name, ""};
    Contract c{code, "名" + code, weight, "NULL", {}};
    c.quote.code = code;
    c.quote.name = c.name;
    b.contracts.push_back(c);
  }
  return b;
}

Codes names(const std::vector<Board>& boards) {
  Codes out;
  for (const auto& b : boards) out.push_back(b.name);
  return out;
}

// Codes of a copy of the named board in row order; empty when the store has no board of that name.
Codes codes(const ContractStore& store, const std::string& boardName) {
  Codes out;
  if (auto b = store.copyBoard(boardName)) {
    for (const auto& c : b->contracts) out.push_back(c.code);
  }
  return out;
}

Quote quote(const std::string& code, const std::string& last) {
  Quote q;
  q.code = code;
  q.last = last;
  return q;
}

// As the main window starts: an empty watchlist board, then the file's codes.
struct ContractStoreBoards : ::testing::Test {
  ContractStore store;
  // Every fixture test starts with an empty watchlist board already merged, because watchlist
  // copies are only made into an existing board (see the bare store below).
  void SetUp() override { store.mergeBoard(Board{kWatch, {}, {}}); }
};

}  // namespace

// The five named categories rank 0 to 5. Any other name, the empty one included, shares rank 6,
// and the watchlist comes last at 7.
TEST(BoardRank, CategoriesThenOthersThenTheWatchlist) {
  struct Case {
    std::string name;
    int rank;
  } cases[] = {{"原油", 0}, {"黄金", 1}, {"白银", 2}, {"美股", 3},    {"外汇", 4},
               {"A股", 5},  {"期权", 6}, {"", 6},     {"我的板块", 7}};
  for (const auto& c : cases) EXPECT_EQ(boardRank(c.name), c.rank) << c.name;
}

TEST_F(ContractStoreBoards, BoardsAreKeptInRankOrder) {
  store.mergeBoard(board("外汇", "FEC", {{"EURUSD", 1}}));
  store.mergeBoard(board("A股", "CSM_P", {{"600000", 1}}));
  store.mergeBoard(board("原油", "CL", {{"CLM6", 1}}));
  store.mergeBoard(board("期权", "OPT", {{"OPT1", 1}}));
  // The boards were merged out of order and come back sorted by rank, with the watchlist last.
  EXPECT_EQ(names(store.snapshotBoards()), (Codes{"原油", "外汇", "A股", "期权", "我的板块"}));
}

TEST_F(ContractStoreBoards, ContractsByDescendingWeightAndRepeatedListsMergeWithoutRemoving) {
  store.mergeBoard(board("黄金", "GC", {{"GCM6", 10}, {"GCQ6", 30}, {"GCZ6", 20}}));
  // Weights 10, 30 and 20 give the order 30, 20, 10.
  EXPECT_EQ(codes(store, "黄金"), (Codes{"GCQ6", "GCZ6", "GCM6"}));
  store.updateQuote(quote("GCM6", "1200"));
  store.updateQuote(quote("GCZ6", "1210"));

  // The second list lacks GCQ6 and reweights the rest.
  store.mergeBoard(board("黄金", "GC", {{"GCM6", 50}, {"GCZ6", 5}}));
  // GCQ6 keeps its weight 30, so the new weights 50 and 5 put it in the middle.
  EXPECT_EQ(codes(store, "黄金"), (Codes{"GCM6", "GCQ6", "GCZ6"}));
  EXPECT_EQ(store.findContract("GCM6")->quote.last, "");  // the list's empty quote
  EXPECT_EQ(store.findContract("GCM6")->quote.code, "GCM6");
  EXPECT_EQ(store.findContract("GCZ6")->sortWeight, 5);
  EXPECT_TRUE(store.boardContains("黄金", "GCQ6"));
}

TEST_F(ContractStoreBoards, AQuoteUpdatesTheWatchlistCopyAndTheFirstBoard) {
  store.setWatchlistCodes({"CLM6"});
  store.mergeBoard(board("原油", "CL", {{"CLM6", 1}, {"CLN6", 2}}));
  store.mergeBoard(board("期权", "OPT", {{"CLM6", 1}}));
  ASSERT_EQ(codes(store, kWatch), Codes{"CLM6"});

  // CLM6 sits in three boards, but the update reaches two: the watchlist copy and 原油, which is the
  // first by rank to hold it. Each hit is reported as a BoardRow of board index and row.
  auto result = store.updateQuote(quote("CLM6", "45.12"));
  ASSERT_EQ(result.count, 2u);
  EXPECT_EQ(result.rows[0], (BoardRow{2, 0}));  // 我的板块, behind 原油 and 期权
  EXPECT_EQ(result.rows[1], (BoardRow{0, 1}));  // 原油, row 1 behind the heavier CLN6
  // The result is stamped with the store's layout version at the time of the update.
  EXPECT_EQ(result.layout, store.layoutVersion());

  auto boards = store.snapshotBoards();
  EXPECT_EQ(boards[0].contracts[1].quote.last, "45.12");
  EXPECT_EQ(boards[1].contracts[0].quote.last, "");  // only the first board holding the code
  EXPECT_EQ(boards[2].contracts[0].quote.last, "45.12");
  EXPECT_EQ(store.findContract("CLM6")->sortWeight, 1);  // the 原油 copy, not the watchlist one

  // An unknown code touches nothing.
  EXPECT_EQ(store.updateQuote(quote("NOPE", "1")).count, 0u);
  // A code only the watchlist holds is touched once.
  store.removeFromBoard("原油", "CLM6");
  store.removeFromBoard("期权", "CLM6");
  // Once only the watchlist copy is left, exactly one place is touched.
  EXPECT_EQ(store.updateQuote(quote("CLM6", "46")).touched().size(), 1u);
}

TEST_F(ContractStoreBoards, WatchlistShowsFileOrderThenAdditions) {
  store.setWatchlistCodes({"B", "A", "600001"});
  // Each saved code lowers the counter by one, so three codes leave -3, and an accepted addition
  // takes the next value, -4.
  EXPECT_EQ(store.watchlistCounter(), -3);
  store.mergeBoard(board("原油", "CL", {{"A", 100}, {"B", 1}, {"C", 50}}));
  EXPECT_EQ(codes(store, kWatch), (Codes{"B", "A"}));  // the A-share code waits for its board
  EXPECT_TRUE(store.addToWatchlist("C"));
  EXPECT_EQ(store.watchlistCounter(), -4);
  EXPECT_EQ(codes(store, kWatch), (Codes{"B", "A", "C"}));

  // When the A-share board arrives, 600001 takes its place from the file, ahead of the later
  // addition C.
  store.mergeBoard(boardFromAShareList({{"0", "600001", "浦发", "sh"}}));
  EXPECT_EQ(codes(store, kWatch), (Codes{"B", "A", "600001", "C"}));
  // boardFromAShareList files its codes under market code CSM_P.
  EXPECT_EQ(store.findMarketInfo("600001")->marketCode, "CSM_P");

  // A code that no board holds is refused and uses no counter value.
  EXPECT_FALSE(store.addToWatchlist("ZZZ"));
  EXPECT_EQ(store.watchlistCounter(), -4);
  // Adding a present code again moves it to the end (new weight).
  EXPECT_TRUE(store.addToWatchlist("B"));
  EXPECT_EQ(codes(store, kWatch), (Codes{"A", "600001", "C", "B"}));
}

TEST_F(ContractStoreBoards, ARemovedWatchlistEntryReturnsWithItsBoardsNextList) {
  store.setWatchlistCodes({"B", "A"});
  store.mergeBoard(board("原油", "CL", {{"A", 1}, {"B", 2}}));
  // Removing a code from the watchlist board hides the row but keeps the saved code list. The next
  // merge of 原油 therefore brings A back in its file place.
  store.removeFromBoard(kWatch, "A");
  EXPECT_EQ(codes(store, kWatch), Codes{"B"});
  EXPECT_FALSE(store.boardContains(kWatch, "A"));
  EXPECT_EQ(store.watchlistCodes(), (Codes{"B", "A"}));
  store.mergeBoard(board("原油", "CL", {{"A", 1}}));
  EXPECT_EQ(codes(store, kWatch), (Codes{"B", "A"}));
}

TEST_F(ContractStoreBoards, NoWatchlistCopiesWithoutCodesOrWithoutTheBoard) {
  store.mergeBoard(board("原油", "CL", {{"A", 1}}));
  // Here the watchlist board exists but no codes were saved.
  EXPECT_TRUE(codes(store, kWatch).empty());  // no codes loaded
  ContractStore bare;
  // The bare store has saved codes but no watchlist board, and merging creates none.
  bare.setWatchlistCodes({"A"});
  bare.mergeBoard(board("原油", "CL", {{"A", 1}}));
  EXPECT_EQ(names(bare.snapshotBoards()), Codes{"原油"});  // no 我的板块 board
}

TEST_F(ContractStoreBoards, LookupsAndMarketRules) {
  store.mergeBoard(board("原油", "CL", {{"CLM6", 2}, {"CLN6", 1}}));
  store.mergeBoard(board("外汇", "FEC", {{"EURUSD", 1}}));
  store.mergeBoard(boardFromAShareList({{"2", "600000", "浦发银行", ""}, {"1", "600001", "邯郸钢铁", ""}}));
  EXPECT_EQ(store.codeForName("名CLN6"), "CLN6");
  EXPECT_EQ(store.nameForCode("600000"), "浦发银行");
  EXPECT_EQ(codes(store, "A股"), (Codes{"600000", "600001"}));
  // rowOf gives the zero-based row after the weight sort: CLN6 (weight 1) comes after CLM6 (weight
  // 2).
  EXPECT_EQ(store.rowOf("原油", "CLN6"), 1u);
  EXPECT_FALSE(store.rowOf("原油", "EURUSD"));
  EXPECT_FALSE(store.findContract("X"));
  EXPECT_FALSE(store.codeForName("X"));
  EXPECT_FALSE(store.copyBoard("白银"));

  struct Case {
    std::string code;
    MarketRules rules;
  } cases[] = {{"CLM6", {2, "0.01", 1, "1"}},
               {"EURUSD", {5, "0.00001", 10000, "10000"}},
               {"600000", {2, "0.01", 100, "100"}},
               {"unknown", {2, "0.01", 1, "1"}}};
  // Rules are picked through the code's market code: EURUSD via FEC, and A-share codes via CSM_P
  // with lot 100. A code the store does not know gets tick 0.01, while an unmatched market code in
  // the next test gets 0.00001.
  for (const auto& c : cases) EXPECT_EQ(store.marketRulesForCode(c.code), c.rules) << c.code;
}

// Prefixes are compared case-sensitively and the first matching entry wins, so CLX takes CL's
// rules. Empty, lowercase or unlisted market codes such as HK fall through to precision 2, tick
// 0.00001 and lot 1. lotText is always the lot in decimal.
TEST(MarketRules, FirstMatchingPrefixWins) {
  struct Case {
    std::string marketCode;
    int precision;
    std::string tick;
    int lot;
  } cases[] = {{"CL", 2, "0.01", 1},      {"CLX", 2, "0.01", 1},   {"GC", 1, "0.1", 1},
               {"SI", 3, "0.005", 1},     {"ASM", 2, "0.01", 100}, {"FEC", 5, "0.00001", 10000},
               {"CSM_P", 2, "0.01", 100}, {"HK", 2, "0.00001", 1}, {"", 2, "0.00001", 1},
               {"cl", 2, "0.00001", 1}};
  for (const auto& c : cases) {
    auto r = marketRulesFor(c.marketCode);
    EXPECT_EQ(r.precision, c.precision) << c.marketCode;
    EXPECT_EQ(r.tick, c.tick) << c.marketCode;
    EXPECT_EQ(r.lot, c.lot) << c.marketCode;
    EXPECT_EQ(r.lotText, std::to_string(c.lot)) << c.marketCode;
  }
}

TEST(ContractListBoard, BuiltFromTheHeaderAndEntries) {
  ContractList list{{"CL", "原油", "NYMEX"}, {{"CLM6", {"CLM6", "原油1606", 30, "NULL"}}}};
  // The list header's first two fields become the market code and the board name, and its third is
  // kept in MarketInfo. Each entry's weight and name go to the contract, with the quote's name set
  // and last left empty.
  Board b = boardFromContractList(list);
  EXPECT_EQ(b.name, "原油");
  EXPECT_EQ(b.map.at("CLM6"), (MarketInfo{"CL", "原油", "NYMEX"}));
  ASSERT_EQ(b.contracts.size(), 1u);
  EXPECT_EQ(b.contracts[0].sortWeight, 30);
  EXPECT_EQ(b.contracts[0].quote.name, "原油1606");
  EXPECT_EQ(b.contracts[0].quote.last, "");
}

// The rule traced here: when more than 100 states are held before an upsert, the first entry in a
// final state (已成交 or 已取消) is dropped. Upserting an existing order number overwrites that entry in
// place. Sizes go 101, 101, 100, 101, 101 and 102.
TEST(OrderStateCache, UpsertOverwritesByOrderNumberAndTrimsOneFinalEntryAbove100) {
  ContractStore store;
  auto entry = [](int i, const std::string& label) {
    return OrderStateEntry{"ref" + std::to_string(i), "oid" + std::to_string(i), label, "a", "b"};
  };
  for (int i = 0; i < 101; ++i) store.upsertOrderState(entry(i, i == 5 || i == 9 ? "已成交" : "已提交"));
  EXPECT_EQ(store.orderStates().size(), 101u);  // 100 before the last call: no trimming yet

  store.upsertOrderState(entry(200, "已提交"));  // 101 before: the first final entry goes
  auto states = store.orderStates();
  ASSERT_EQ(states.size(), 101u);
  EXPECT_FALSE(store.findOrderStateById("oid5"));
  EXPECT_TRUE(store.findOrderStateById("oid9"));

  store.upsertOrderState(entry(7, "已取消"));  // overwrite, then the first final (oid7 itself now precedes oid9)
  EXPECT_FALSE(store.findOrderStateById("oid7"));
  EXPECT_TRUE(store.findOrderStateById("oid9"));
  EXPECT_EQ(store.orderStates().size(), 100u);
  store.upsertOrderState(entry(201, "已提交"));  // 100 before: kept
  EXPECT_TRUE(store.findOrderStateById("oid9"));
  store.upsertOrderState(entry(202, "已提交"));  // 101 before: oid9 goes
  EXPECT_FALSE(store.findOrderStateById("oid9"));
  store.upsertOrderState(entry(203, "已提交"));  // nothing final left: nothing removed
  EXPECT_EQ(store.orderStates().size(), 102u);

  // Lookups work both by the first field (the reference) and by the order number, and
  // clearOrderStates empties both.
  EXPECT_EQ(store.findOrderStateByRef("ref3")->orderNumber, "oid3");
  EXPECT_EQ(store.findOrderStateById("oid3")->value2, "b");
  store.clearOrderStates();
  EXPECT_FALSE(store.findOrderStateByRef("ref3"));
}

TEST_F(ContractStoreBoards, DuplicateCodesInOneListKeepTheFirstRowFindable) {
  Board gold = board("黄金", "GC", {{"GCM6", 10}, {"GCM6", 30}});
  // Duplicates in a list merged as a new board keep both rows, sorted 30 then 10. findContract and
  // removeFromBoard both act on the first row.
  store.mergeBoard(gold);
  EXPECT_EQ(codes(store, "黄金"), (Codes{"GCM6", "GCM6"}));
  EXPECT_EQ(store.findContract("GCM6")->sortWeight, 30);
  store.removeFromBoard("黄金", "GCM6");
  EXPECT_EQ(store.findContract("GCM6")->sortWeight, 10);
  // Merging duplicates into an existing board overwrites one row twice.
  store.mergeBoard(board("黄金", "GC", {{"GCZ6", 1}, {"GCZ6", 2}}));
  // Merged into an existing board, both GCZ6 entries write the same row, so the last weight, 2,
  // stays.
  EXPECT_EQ(codes(store, "黄金"), (Codes{"GCM6", "GCZ6"}));
  EXPECT_EQ(store.findContract("GCZ6")->sortWeight, 2);
}

TEST_F(ContractStoreBoards, ReadersOnOtherThreadsSeeWholeContracts) {
  // Three reader threads poll C17 and C18 while this thread writes 2000 quotes with last equal to
  // high and remerges the board every 200 writes.
  std::vector<std::pair<std::string, std::int32_t>> list;
  for (int i = 0; i < 200; ++i) list.emplace_back("C" + std::to_string(i), i);
  store.mergeBoard(board("原油", "CL", list));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop) {
        auto c = store.findContract("C17");
        // A remerge empties the quote, so last and high then both read empty and still agree. Only
        // a half-written quote could make them differ.
        if (!c || c->quote.code != "C17" || c->quote.last != c->quote.high) ++torn;
        if (store.nameForCode("C18") != "名C18") ++torn;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    Quote q = quote("C17", std::to_string(i));
    q.high = q.last;
    store.updateQuote(q);
    if (i % 200 == 0) store.mergeBoard(board("原油", "CL", list));
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn, 0);
}

TEST_F(ContractStoreBoards, StoredQuotesComeBackWholeWhateverTheirSizes) {
  store.mergeBoard(board("原油", "CL", {{"CLM6", 1}}));
  Quote full;
  int n = 0;
  // Gives each text field a distinct value. The levels then take lengths 18 upward, and stopTime
  // takes 300 bytes, so every size case is stored.
  for (std::string* text :
       {&full.stamp, &full.code, &full.name, &full.last, &full.bidVolume, &full.bidPrice, &full.askVolume,
        &full.askPrice, &full.volume, &full.currentHand, &full.high, &full.low, &full.open, &full.prevClose,
        &full.change, &full.changePercent, &full.startTime, &full.stopTime}) {
    *text = "t" + std::to_string(n++);
  }
  for (auto& level : full.levels) level = std::string(static_cast<std::size_t>(n++), 'x');  // up to 37 bytes
  full.stopTime = std::string(300, 's');  // longer than a one-byte length
  full.code = "CLM6";
  full.pending = 1;
  full.changeFlags = 3;
  store.updateQuote(full);
  // The whole quote, counters included, must compare equal after the round trip.
  EXPECT_EQ(store.findContract("CLM6")->quote, full);
  Quote small = quote("CLM6", "1");  // shorter texts into the same room
  store.updateQuote(small);
  EXPECT_EQ(store.findContract("CLM6")->quote, small);
  // The shorter quote must also replace the longer one completely in the board snapshot.
  EXPECT_EQ(store.snapshotBoards()[0].contracts[0].quote, small);
}

// Thousands of rows, merged in two lists out of weight order: after the
// sort every code still finds its own row, name and quote, and a removal
// moves the rows behind it.
TEST_F(ContractStoreBoards, ManyRowsStayFindableThroughMergesSortsAndRemovals) {
  std::vector<std::pair<std::string, std::int32_t>> first;
  std::vector<std::pair<std::string, std::int32_t>> second;
  for (int i = 0; i < 3000; ++i) {
    // Every third code goes to the second list. The weight (i × 7919) % 3001 scatters the values,
    // so neither list arrives in weight order.
    auto& list = i % 3 == 0 ? second : first;
    // Every tenth code is too long to keep beside its quote.
    list.push_back({"K" + std::to_string(i) + (i % 10 == 0 ? "-with-a-long-tail" : ""), (i * 7919) % 3001});
  }
  store.mergeBoard(board("原油", "CL", first));
  store.mergeBoard(board("原油", "CL", second));
  // Every 97th code gets a quote whose last is its own number; check expects last to be empty
  // everywhere else.
  for (int i = 0; i < 3000; i += 97) {
    store.updateQuote(quote("K" + std::to_string(i) + (i % 10 == 0 ? "-with-a-long-tail" : ""), std::to_string(i)));
  }

  auto check = [&]() -> std::size_t {
    // Checks each row of a board copy: its code finds that same row, its name finds the code back,
    // weights never rise down the board, and the quote matches the updates above.
    const Board b = *store.copyBoard("原油");
    for (std::size_t row = 0; row < b.contracts.size(); ++row) {
      const Contract& c = b.contracts[row];
      EXPECT_EQ(store.rowOf("原油", c.code), row);
      EXPECT_EQ(c.name, "名" + c.code);
      EXPECT_EQ(*store.codeForName(c.name), c.code);
      if (row > 0) {
        EXPECT_GE(b.contracts[row - 1].sortWeight, c.sortWeight);
      }
      // stoi reads the digits after K and stops at the '-' of long codes, so i is the number the
      // code was built from.
      const int i = std::stoi(c.code.substr(1));
      EXPECT_EQ(c.quote.last, i % 97 == 0 ? std::to_string(i) : "") << c.code;
    }
    return b.contracts.size();
  };
  EXPECT_EQ(check(), 3000u);
  // Codes run from K0 to K2999.
  EXPECT_FALSE(store.rowOf("原油", "K3000").has_value());
  store.removeFromBoard("原油", "K194");
  // 970 is a multiple of 10, so its code carries the long tail; removing it must also work for
  // codes too long to sit beside their quote.
  store.removeFromBoard("原油", "K970-with-a-long-tail");
  EXPECT_EQ(check(), 2998u);
  EXPECT_FALSE(store.boardContains("原油", "K194"));
  // The short form K970 was never a code, so it reports as absent as well.
  EXPECT_FALSE(store.boardContains("原油", "K970"));
}
