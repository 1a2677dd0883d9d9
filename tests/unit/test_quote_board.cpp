/*
 * Drives QuoteBoard through a real Hub, StoreHandlers and ContractStore, with RecordingView
 * standing in for the screen and lambdas recording what the board hands to its hooks. The helpers
 * send ContractList, ShareList and Quote messages on the hub. StoreHandlers updates the store and
 * calls back into the board's refreshBoard and quoteArrived, so each test runs the path from
 * message to cell text. The tests read results right after each send, and quote changes only reach
 * the view once flush is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/market/board_csv.h"
#include "client/market/quote_board.h"
#include "client/market/store_handlers.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"

using namespace velmora::market;
using velmora::platform::Hub;
using velmora::platform::Message;
using velmora::platform::Msg;
using velmora::platform::PlainLoopDispatcher;

namespace {

// Records what the board asks of its view.
struct RecordingView : IBoardView {
  // Page names in view order. insertPage and removePage keep this in step with the board, and the
  // other calls look names up here by index, so any page index the board passes must already be
  // inserted.
  std::vector<std::string> pages;
  int current = -1;
  // Text log of resets, row ranges and selections that the tests compare whole; rowsFlushed goes
  // to flushedRows instead.
  std::vector<std::string> calls;
  std::vector<std::vector<std::size_t>> flushedRows;
  // The same range is returned for every page, whatever page the board asks about.
  VisibleRows visible{0, 3};

  void insertPage(std::size_t index, const std::string& name) override {
    pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(index), name);
  }
  void removePage(std::size_t index) override { pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(index)); }
  void setCurrentPage(int index) override { current = index; }
  void pageReset(std::size_t page) override { calls.push_back("reset " + pages[page]); }
  void rowsChanged(std::size_t page, std::size_t first, std::size_t last) override {
    calls.push_back("rows " + pages[page] + " " + std::to_string(first) + "-" + std::to_string(last));
  }
  // The page index is ignored: the tests only check which rows one flush reported.
  void rowsFlushed(std::size_t, std::span<const std::size_t> rows) override {
    flushedRows.emplace_back(rows.begin(), rows.end());
  }
  void showSelection(std::size_t page, int row, bool scroll) override {
    calls.push_back("select " + pages[page] + " " + std::to_string(row) + (scroll ? " scroll" : ""));
  }
  VisibleRows visibleRows(std::size_t) const override { return visible; }
};

// Members are initialised in declaration order, and each later one takes references to earlier
// ones: hub to loop, handlers to hub and store, board to store and hub. Moving one above what it
// uses would hand it an unconstructed object.
struct QuoteBoardTest : ::testing::Test {
  PlainLoopDispatcher loop;
  Hub hub{loop};
  ContractStore store;
  StoreHandlers handlers{hub, store};
  QuoteBoard board{store, hub};
  RecordingView view;
  std::vector<std::string> selections;
  std::vector<ChartPeriodButtons> buttons;
  std::vector<std::vector<std::string>> polled;
  // Codes the fourth hook returns as held positions; a test sets it before the board asks.
  std::vector<std::string> positions;

  void SetUp() override {
    board.setView(&view);
    // Hook order: the selected code, the chart period buttons, the polling set, and the positions
    // query.
    board.setHooks({[this](const std::string& code) { selections.push_back(code); },
                    [this](const ChartPeriodButtons& b) { buttons.push_back(b); },
                    [this](const std::vector<std::string>& codes) { polled.push_back(codes); },
                    [this] { return positions; }});
    // Store refreshes rebuild the named page and quotes go to the board; the third listener slot
    // is left empty.
    handlers.setListener({[this](const std::string& name) { board.refreshBoard(name); },
                          [this](const QuoteMessage& m, const QuoteUpdateResult& rows) { board.quoteArrived(m, rows); },
                          {}});
    // The watchlist page exists before any list arrives, so every test can look up "我的板块".
    handlers.createWatchlistBoard();
  }

  // Each contract is keyed by code with its weight; the fourth field is passed as the literal text
  // "NULL".
  void list(const std::string& market, const std::string& boardName,
            std::vector<std::tuple<std::string, std::string, int>> contracts) {
    ContractList l;
    l.header = {market, boardName, ""};
    for (auto& [code, name, weight] : contracts) l.contracts[code] = {code, name, weight, "NULL"};
    hub.send(Msg::ContractList, l);
  }
  void shares(std::vector<std::pair<std::string, std::string>> codes) {
    std::vector<AShareEntry> entries;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      // Numbers run downwards: for three codes the entries get "3", "2" and "1".
      entries.push_back({std::to_string(codes.size() - i), codes[i].first, codes[i].second, "1"});
    }
    hub.send(Msg::ShareList, entries);
  }
  // prevClose is fixed at 10.00, so a last of 9.5 is below it and 109.5 above it.
  void quote(const std::string& code, const std::string& last, int stale = 0) {
    QuoteMessage m;
    m.stale = stale;
    m.latest.code = code;
    m.latest.last = last;
    m.latest.prevClose = "10.00";
    hub.send(Msg::Quote, m);
  }
  // pageIndex is dereferenced, so the board name must already be a page.
  const std::string& text(const std::string& boardName, std::size_t row, std::size_t column) {
    return board.cells(*board.pageIndex(boardName), row)[column].text;
  }
};

// Lists arrive in one order, yet the view's pages come out in a fixed rank order, with the crude
// oil page first and current. Rows sort by weight descending: CLN6 (3) is row 0 and CLQ6 (2) is
// row 1, whose column 0 reads "2".
TEST_F(QuoteBoardTest, PagesFollowTheStoreInRankOrderAndCrudeOilBecomesCurrent) {
  list("FEC", "外汇", {{"EURUSD", "欧元美元", 1}});
  // An empty share list still creates the A股 page.
  shares({});
  list("CL", "原油", {{"CLN6", "原油2607(主力)", 3}, {"CLQ6", "原油2608", 2}});
  list("ZZ", "其他", {{"ZZ1", "其他一", 1}});
  EXPECT_EQ(view.pages, (std::vector<std::string>{"原油", "外汇", "A股", "其他", "我的板块"}));
  EXPECT_EQ(view.current, 0);
  EXPECT_EQ(board.currentPage(), 0);
  EXPECT_EQ(board.rowCount(0), 2u);
  EXPECT_EQ(text("原油", 0, 2), "原油2607(主力)");
  EXPECT_EQ(board.cells(0, 0)[0].colour, CellColour::Red);
  EXPECT_EQ(text("原油", 1, 0), "2");
  EXPECT_TRUE(selections.empty());  // refreshes without a selection tell the panel nothing
}

TEST_F(QuoteBoardTest, QuotesAreCoalescedUntilTheFlushAndReachTheWatchlistRowToo) {
  list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}, {"CLU6", "原油2609", 1}});
  ASSERT_TRUE(board.addToWatchlist("CLU6"));
  view.calls.clear();
  // A hundred quotes for one code, from 10.5 up to 109.5; only the last one may show after the
  // flush.
  for (int i = 0; i < 100; ++i) quote("CLU6", std::to_string(10 + i) + ".5");
  quote("CLN6", "9.5");
  // Not on any page: StoreHandlers counts it as dropped and the board never sees it.
  quote("XX99", "1");  // no board holds it
  EXPECT_TRUE(view.calls.empty());
  EXPECT_TRUE(board.flush());
  // One range per page covers all changed rows: CLN6 is row 0 and CLU6 row 2, giving 0-2; the
  // watchlist holds only CLU6 at row 0.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"rows 原油 0-2", "rows 我的板块 0-0"}));
  // Rows 0 and 2 of the crude oil page, however many quotes hit row 2.
  EXPECT_EQ(view.flushedRows.front().size(), 2u);  // one entry per row, not per quote
  EXPECT_EQ(text("原油", 2, 3), "109.50");
  EXPECT_EQ(text("我的板块", 0, 3), "109.50");
  EXPECT_EQ(board.cells(0, 0)[3].colour, CellColour::Green);
  EXPECT_EQ(handlers.quotesDropped(), 1u);
  // Nothing is pending now, so flush reports no work.
  EXPECT_FALSE(board.flush());

  // stale = 1 blanks the price columns to "---", previous close included.
  quote("CLN6", "11", 1);
  board.flush();
  EXPECT_EQ(text("原油", 0, 3), "---");
  EXPECT_EQ(text("原油", 0, 15), "---");
}

TEST_F(QuoteBoardTest, ChangedColumnsNameOnlyTheCellsAFlushedQuoteMoved) {
  list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}});
  // changedColumns returns one bit per column, so column c is tested as 1 << c.
  auto bit = [](std::size_t column) { return 1u << column; };
  // Never read: every cell that shows something is new.
  EXPECT_EQ(board.changedColumns(0, 1), bit(0) | bit(1) | bit(2));
  EXPECT_EQ(board.changedColumns(0, 1), 0u);  // read just now, nothing moved since

  quote("CLQ6", "10.5");
  EXPECT_EQ(board.changedColumns(0, 1), 0u);  // not flushed: the screen still shows the old row
  board.flush();
  // 最新价 and 昨收盘价; not 序号, 代码, 名称, nor the empty cells whose colour moved.
  EXPECT_EQ(board.changedColumns(0, 1), bit(3) | bit(15));

  quote("CLQ6", "9.5");
  board.flush();
  // Only the last price moved; the previous close already showed 10.00 after the first flush.
  EXPECT_EQ(board.changedColumns(0, 1), bit(3));
  EXPECT_EQ(text("原油", 1, 3), "9.50");
  quote("CLQ6", "9.5");  // the same price again
  board.flush();
  EXPECT_EQ(board.changedColumns(0, 1), 0u);

  // A stale quote greys out and blanks columns 3..15 that showed anything.
  quote("CLQ6", "9.5", 1);
  board.flush();
  std::uint32_t stale = board.changedColumns(0, 1);
  // Every column from 3 up to the last board column must be flagged.
  for (std::size_t c = 3; c < kBoardColumnCount; ++c) EXPECT_NE(stale & bit(c), 0u) << c;
  EXPECT_EQ(stale & (bit(0) | bit(1) | bit(2)), 0u);
}

TEST_F(QuoteBoardTest, SelectionIsKeptByNameAcrossRefreshesAndResentWhenItsQuoteMoves) {
  list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}});
  board.rowSelected(0, 1);
  EXPECT_EQ(selections.back(), "CLQ6");
  EXPECT_EQ(buttons.back(), (ChartPeriodButtons{false, false, true, true}));
  // The weights swap, so CLQ6 (5) moves above CLN6 (1), and the selection follows the code to row
  // 0.
  list("CL", "原油", {{"CLN6", "原油2607", 1}, {"CLQ6", "原油2608", 5}});  // new weights: CLQ6 first
  EXPECT_EQ(board.selectedRow(0), 0);
  EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), "select 原油 0"), view.calls.end());
  selections.clear();
  quote("CLQ6", "10.1");
  board.flush();
  EXPECT_EQ(selections, std::vector<std::string>{"CLQ6"});
  // Row -1 clears the selection, and the selection hook gets an empty code.
  board.rowSelected(0, -1);
  EXPECT_EQ(selections.back(), "");
}

TEST_F(QuoteBoardTest, ContextMenuAndWatchlistCommandsFollowTheCurrentTab) {
  list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}});
  // Nothing is selected yet, so there is nothing to add.
  EXPECT_FALSE(board.contextMenu().canAdd);
  board.rowSelected(0, 1);
  EXPECT_TRUE(board.contextMenu().canAdd);
  EXPECT_FALSE(board.contextMenu().canRemove);
  // CLQ6 is not in the watchlist yet, so removing it fails.
  EXPECT_FALSE(board.removeSelectedFromWatchlist());
  EXPECT_TRUE(board.addSelectedToWatchlist());
  board.rowSelected(0, 0);
  // The watchlist keeps rows in the order they were added, not by weight: CLQ6 stays row 0 and
  // CLN6 row 1.
  EXPECT_TRUE(board.addSelectedToWatchlist());
  auto watch = *board.pageIndex("我的板块");
  EXPECT_EQ(board.row(watch, 0).code, "CLQ6");
  EXPECT_EQ(board.row(watch, 1).code, "CLN6");

  board.setCurrentPage(static_cast<int>(watch));
  board.rowSelected(watch, 0);
  EXPECT_FALSE(board.contextMenu().canAdd);
  EXPECT_TRUE(board.contextMenu().canRemove);
  EXPECT_TRUE(board.removeSelectedFromWatchlist());
  EXPECT_EQ(board.rowCount(watch), 1u);
  EXPECT_EQ(board.selectedRow(watch), -1);
  // CLQ6 was just removed, so a second removal fails; NOPE is in no list, so it cannot be added.
  EXPECT_FALSE(board.removeFromWatchlist("CLQ6"));
  EXPECT_FALSE(board.addToWatchlist("NOPE"));
}

TEST_F(QuoteBoardTest, ChartButtonsFollowTheBoardAndTheSelectedMarket) {
  list("ASM", "美股", {{"AAPL", "苹果", 1}});
  shares({{"600000", "浦发银行"}});
  board.selectContract("AAPL");
  EXPECT_EQ(buttons.back(), (ChartPeriodButtons{false, false, false, false}));
  board.selectContract("600000");
  EXPECT_EQ(buttons.back(), (ChartPeriodButtons{true, true, true, true}));
  board.addToWatchlist("AAPL");
  board.addToWatchlist("600000");
  auto watch = *board.pageIndex("我的板块");
  board.setCurrentPage(static_cast<int>(watch));
  board.rowSelected(watch, -1);
  EXPECT_EQ(buttons.back(), (ChartPeriodButtons{false, false, true, true}));
  board.rowSelected(watch, 0);
  EXPECT_EQ(buttons.back(), (ChartPeriodButtons{false, false, false, false}));  // ASM
  board.rowSelected(watch, 1);
  EXPECT_EQ(buttons.back(), (ChartPeriodButtons{true, true, true, true}));  // CSM_P
}

// On the watchlist, rows 0..2 hold 600519, CLN6 and 000001. The share codes among them join the
// held share positions, and the result comes out sorted without duplicates: 000001, 600000,
// 600519. CLN6 is left out both times.
TEST_F(QuoteBoardTest, PollingSetHoldsVisibleShareRowsOfTheWatchlistAndHeldPositions) {
  list("CL", "原油", {{"CLN6", "原油2607", 3}});
  shares({{"600000", "浦发银行"}, {"000001", "平安银行"}, {"600519", "贵州茅台"}});
  board.addToWatchlist("600519");
  board.addToWatchlist("CLN6");
  board.addToWatchlist("000001");
  positions = {"600000", "CLN6", "000001"};
  board.setCurrentPage(static_cast<int>(*board.pageIndex("我的板块")));
  EXPECT_EQ(polled.back(), (std::vector<std::string>{"000001", "600000", "600519"}));

  positions.clear();
  board.setCurrentPage(static_cast<int>(*board.pageIndex("原油")));
  // On the crude oil page, with no positions held, there are no share codes to poll.
  EXPECT_EQ(board.updatePollingSet(), std::vector<std::string>{});
  std::size_t calls = polled.size();
  board.updatePollingSet();
  EXPECT_EQ(polled.size(), calls);  // an empty set is not passed on
}

TEST_F(QuoteBoardTest, SelectContractPicksTheFirstPageHoldingTheCode) {
  list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}});
  list("GC", "黄金", {{"GCQ6", "黄金2608", 3}});
  int chartRequests = 0;
  // Counts the chart requests the board sends when a row is activated.
  hub.on(Msg::ChartRequest, [&](const Message&) { return ++chartRequests; });
  EXPECT_TRUE(board.selectContract("GCQ6"));
  EXPECT_EQ(board.currentPage(), 1);
  EXPECT_EQ(view.current, 1);
  EXPECT_EQ(view.calls.back(), "select 黄金 0 scroll");
  EXPECT_EQ(selections.back(), "GCQ6");
  // An unknown code returns false and leaves the current page where it was.
  EXPECT_FALSE(board.selectContract("NOPE"));
  EXPECT_EQ(board.currentPage(), 1);
  board.rowActivated();
  EXPECT_EQ(chartRequests, 1);
}

TEST_F(QuoteBoardTest, FunctionKeysAreForwardedAsTheirMessages) {
  std::vector<int> seen;
  // Keys 1 to 7 each have their own message; this range registers handlers for all of them.
  for (int m = 11038; m <= 11044; ++m) {
    hub.on(static_cast<Msg>(m), [&seen, m](const Message&) {
      seen.push_back(m);
      return 0;
    });
  }
  board.functionKey(1);
  board.functionKey(7);
  board.functionKey(8);
  // Key 1 sends the first message and key 7 the last; key 8 is outside the range and sends
  // nothing.
  EXPECT_EQ(seen, (std::vector<int>{11038, 11044}));
}

TEST_F(QuoteBoardTest, AHundredThousandContractsStayCheapUntilShown) {
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 100000; ++i) many.emplace_back("S" + std::to_string(i), "名" + std::to_string(i));
  // One hundred thousand share rows are listed, while only one row is ever read back.
  shares(many);
  auto page = *board.pageIndex("A股");
  EXPECT_EQ(board.rowCount(page), 100000u);
  // The last row keeps its place at index 99999, and a last that is not a number shows as sent.
  quote("S99999", "abc");
  board.flush();
  EXPECT_EQ(text("A股", 99999, 3), "abc");
}

TEST_F(QuoteBoardTest, CsvHasABomHeadersAndQuotedFields) {
  list("CL", "原油", {{"CLN6", "原油,2607", 3}});
  // Columns 1 to 3 are exported. The name holding a comma is quoted, the unquoted code has no last
  // price so the field is empty, and each line ends in CRLF.
  std::string csv = boardCsv(board, 0, {1, 2, 3});
  EXPECT_EQ(csv, "\xEF\xBB\xBF代码,名称,最新价\r\nCLN6,\"原油,2607\",\r\n");
}

}  // namespace
