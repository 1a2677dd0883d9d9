/*
 * Checks that DepthBook reads bracketed depth items ending in '@' into five ask rows and five bid
 * rows, and ignores items it cannot use. levels() and with() turn a book and its expected state
 * into the same flat list of ten "price/volume" strings, so each case is compared with one
 * EXPECT_EQ. The table cases each apply one text to a fresh book. The other tests cover reset,
 * result kinds for status and blank texts, copying into a record, and DepthDecoder. DepthDecoder
 * folds one cycle of texts into message deliveries plus a single book update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gateway/decoders/depth_decoder.h"
#include "client/records/depth_book.h"

using velmora::market::DepthBook;
using velmora::market::DepthRow;
using velmora::market::DepthTextResult;

namespace {

// "price/volume" of every row, asks 卖五..卖一 then bids 买一..买五.
std::vector<std::string> levels(const DepthBook& book) {
  // Indexes 0 to 4 hold the asks and 5 to 9 the bids, in the order the book stores them; an empty
  // row reads "/".
  std::vector<std::string> out;
  for (const auto& row : book.asks) out.push_back(row.price + "/" + row.volume);
  for (const auto& row : book.bids) out.push_back(row.price + "/" + row.volume);
  return out;
}

// Starts from ten empty rows and fills only the listed indexes; with({{4, "45.13/7"}}) expects the
// best ask alone to be set.
std::vector<std::string> with(std::vector<std::pair<std::size_t, std::string>> set) {
  std::vector<std::string> out(10, "/");
  for (auto& [i, v] : set) out[i] = v;
  return out;
}

struct DepthCase {
  const char* name;
  std::string text;
  std::vector<std::string> levels;
};

// Makes gtest print just the case name for a failing parameter, instead of the struct's raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace

class DepthGrammarTable : public ::testing::TestWithParam<DepthCase> {};

// Every case starts from a default book, so no case depends on rows left over by another.
TEST_P(DepthGrammarTable, AppliesItemsToAFreshBook) {
  DepthBook book;
  book.apply(GetParam().text);
  EXPECT_EQ(levels(book), GetParam().levels);
}

// From these cases: ask level n lands in asks[4 - n] and bid level n in bids[n]; side 1 is a bid
// and sides 0 and 2 are asks; op 1 sets and op 2 clears. Levels outside 0 to 4, other ops, an item
// without its closing '@' and an item with fewer than five fields change nothing.
INSTANTIATE_TEST_SUITE_P(
    DepthBook, DepthGrammarTable,
    ::testing::Values(DepthCase{"BestAskIsTheLastAskRow", "[0][1][0][45.13][7]@", with({{4, "45.13/7"}})},
                      DepthCase{"WorstAskIsTheFirstAskRow", "[4][1][2][45.17][1]@", with({{0, "45.17/1"}})},
                      DepthCase{"BidLevelsInOrder", "[0][1][1][45.12][3]@[4][1][1][45.08][9]@",
                                with({{5, "45.12/3"}, {9, "45.08/9"}})},
                      DepthCase{"ClearEmptiesTheSameRow", "[0][1][0][45.13][7]@[0][2][0][][]@", with({})},
                      DepthCase{"LevelFiveChangesNothing", "[5][1][0][1][1]@", with({})},
                      DepthCase{"NegativeLevelChangesNothing", "[-1][1][1][1][1]@", with({})},
                      DepthCase{"OtherOpsChangeNothing", "[0][3][1][1][1]@[0][0][1][1][1]@", with({})},
                      DepthCase{"UnendedItemIsIgnored", "[0][1][1][45.12][3]@[1][1][1][45.11][4]",
                                with({{5, "45.12/3"}})},
                      DepthCase{"ItemsNeedFiveFields", "[0][1][1][45.12]@loginresult@status:1#name:u#@", with({})},
                      DepthCase{"BlanksAroundAreTrimmed", "  [1][1][0][45.14][2]@ \r\n", with({{3, "45.14/2"}})}),
    [](const ::testing::TestParamInfo<DepthCase>& p) { return std::string(p.param.name); });

TEST(DepthBook, ResetRestoresLabelsAndEmptiesRows) {
  DepthBook book;
  book.apply("[0][1][0][45.13][7]@");
  book.asks[0].spare = "x";
  book.marker = 3;
  book.reset();
  // Comparing the whole row shows that reset also cleared the field set by hand, not just price
  // and volume.
  EXPECT_EQ(book.asks[0], (DepthRow{"卖五", "", "", ""}));
  EXPECT_EQ(book.asks[4].label, "卖一");
  EXPECT_EQ(book.bids[0].label, "买一");
  EXPECT_EQ(book.bids[4].label, "买五");
  // After reset, marker is -1, not the default that a plain clear would give.
  EXPECT_EQ(book.marker, -1);
  EXPECT_EQ(levels(book), with({}));
}

TEST(DepthBook, StatusTextsAndBlankTexts) {
  DepthBook book;
  // A refusing login status ends the text: the depth item after it in the same string is not
  // applied.
  EXPECT_EQ(book.apply("loginresult@status:-1#@[0][1][1][1][1]@"), DepthTextResult::Refused);
  EXPECT_EQ(book.apply("status:-2"), DepthTextResult::StatusNotice);
  EXPECT_EQ(book.apply(" \r\n"), DepthTextResult::Empty);
  EXPECT_EQ(levels(book), with({}));
}

TEST(DepthBook, RecordCopiesRowsInDisplayOrder) {
  DepthBook book;
  book.apply("[0][1][0][45.13][7]@[0][1][1][45.12][3]@");
  auto record = velmora::market::toDepthRecord(book);
  // The record keeps the book's order, so index 4 of the ask arrays is the best ask and index 0 of
  // the bid arrays is the best bid.
  EXPECT_EQ(record.askPrices[4], "45.13");
  EXPECT_EQ(record.askVolumes[4], "7");
  EXPECT_EQ(record.bidPrices[0], "45.12");
  EXPECT_EQ(record.bidVolumes[0], "3");
  // askInts has nothing to copy from in the book and stays zero-filled.
  EXPECT_EQ(record.askInts, (std::array<std::int32_t, 5>{}));
}

TEST(DepthDecoder, OneBookUpdatePerCycleWithMessages) {
  using velmora::gateway::Delivery;
  using velmora::platform::Msg;
  velmora::gateway::DepthDecoder decoder;
  // An empty cycle yields no steps, not even an update of an unchanged book.
  EXPECT_TRUE(decoder.decodeCycle({}).empty());
  std::vector<std::string_view> texts{"[0][1][1][45.12][3]@", "loginresult@status:-2#@", "[1][1][1][45.11][4]@"};
  auto steps = decoder.decodeCycle(texts);
  // Three texts give two steps: the status text becomes its own delivery, and both depth items
  // merge into one book update.
  ASSERT_EQ(steps.size(), 2u);
  // The status delivery comes first, although its text sits between the two depth items.
  EXPECT_EQ(std::get<Delivery>(steps[0]).message, Msg::OutdatedClient);
  const auto& last = std::get<Delivery>(steps[1]);
  EXPECT_EQ(last.message, Msg::DepthBookUpdate);
  EXPECT_EQ(levels(std::get<DepthBook>(last.payload)), with({{5, "45.12/3"}, {6, "45.11/4"}}));
  // reset clears the decoder's own book, which it otherwise keeps from cycle to cycle.
  decoder.reset();
  EXPECT_EQ(levels(decoder.book()), with({}));
}
