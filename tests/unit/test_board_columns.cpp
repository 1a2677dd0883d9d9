/*
 * Tests the market board's text and cell logic. formatDecimalText pads, rounds or cuts a decimal
 * string to a set number of places and returns anything that is not a plain number unchanged.
 * boardRowCells turns a QuoteRow into coloured cells by column. crudeRow builds quotes against a
 * previous close of 10.00, so the sign of last minus 10 picks the colour. The column table's
 * headers, widths and the red RGB are checked at the end.
 */
#include <gtest/gtest.h>

#include "client/market/board_columns.h"
#include "client/market/price_text.h"
#include "tests/support/param_name.h"

using namespace velmora::market;

namespace {

struct DecimalCase {
  const char* text;
  int decimals;
  // False cuts the extra digits instead of rounding them.
  bool round;
  const char* expected;
};

// Builds the gtest case name, e.g. {"9.5", 0, false} gives the spelled text followed by
// "_To0_Cut".
std::string nameOf(const DecimalCase& c) {
  return velmora::testing::spelledName(c.text) + "_To" + std::to_string(c.decimals) + (c.round ? "" : "_Cut");
}

void PrintTo(const DecimalCase& c, std::ostream* os) {
  *os << nameOf(c);
}

class BoardPriceText : public ::testing::TestWithParam<DecimalCase> {};

// Rounding carries through the integer part ("99.96" to one place gives "100.0") and goes away
// from zero for negatives ("-1.005" gives "-1.01"). A result of zero drops the minus ("-0.001"
// gives "0.00"). A plus sign, leading zeros and surrounding spaces are dropped, and ".5" gains a
// leading 0. A second dot, an inner minus or letters return the text as given.
TEST_P(BoardPriceText, FormatsAsTheBoardShowsPrices) {
  const auto& c = GetParam();
  EXPECT_EQ(formatDecimalText(c.text, c.decimals, c.round), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardPriceText,
    ::testing::Values(DecimalCase{"1234.56", 1, true, "1234.6"}, DecimalCase{"1.2", 5, true, "1.20000"},
                      DecimalCase{"9.995", 2, true, "10.00"}, DecimalCase{"99.96", 1, true, "100.0"},
                      DecimalCase{"9.5", 0, true, "10"}, DecimalCase{"9.5", 0, false, "9"},
                      DecimalCase{"1.239", 2, false, "1.23"}, DecimalCase{"+0.500000", 2, true, "0.50"},
                      DecimalCase{"-0.001", 2, true, "0.00"}, DecimalCase{"-1.005", 2, true, "-1.01"},
                      DecimalCase{"007.1", 2, true, "7.10"}, DecimalCase{".5", 1, true, "0.5"},
                      DecimalCase{" 2.5 ", 1, true, "2.5"}, DecimalCase{"", 2, true, ""},
                      DecimalCase{"---", 2, true, "---"}, DecimalCase{"1.2.3", 2, true, "1.2.3"},
                      DecimalCase{"1-2", 2, true, "1-2"}, DecimalCase{"abc", 2, true, "abc"},
                      DecimalCase{"+.", 2, true, "+."}),
    [](const auto& test) { return nameOf(test.param); });

QuoteRow crudeRow(const std::string& last) {
  Quote q;
  q.code = "CLN6";
  q.name = "原油2607";
  q.last = last;
  q.prevClose = "10.00";
  // For "10.50" the change is 0.5, formatted to six places as "0.500000", and the percent is (10.5
  // - 10) × 10 = 5, giving "5.000000"; the cells must trim both to two places.
  q.change = formatDecimalText(std::to_string(std::stod(last) - 10.0), 6, true);
  q.changePercent = std::to_string((std::stod(last) - 10.0) * 10.0);
  q.bidPrice = last;
  q.askPrice = last;
  q.bidVolume = "3";
  q.volume = "1200";
  QuoteRow row;
  row.assign(q, true);
  return row;
}

TEST(BoardCells, PricesAreRedAboveGreenBelowAndGreyAtThePreviousClose) {
  struct Case {
    const char* last;
    const char* change;
    const char* percent;
    CellColour colour;
  };
  // Column 3 is the last price, 4 the change, 14 the percent with "%" added, and 6 takes the same
  // colour. Volumes in columns 5 and 9 stay yellow, the previous close in 15 stays grey, and
  // column 0 shows the row index plus one.
  for (const Case& c :
       {Case{"10.50", "0.50", "5.00%", CellColour::Red}, Case{"9.50", "-0.50", "-5.00%", CellColour::Green},
        Case{"10.00", "0.00", "0.00%", CellColour::LightGrey}}) {
    auto cells = boardRowCells(0, crudeRow(c.last), 2);
    EXPECT_EQ(cells[3], (BoardCell{c.last, c.colour})) << c.last;
    EXPECT_EQ(cells[4], (BoardCell{c.change, c.colour})) << c.last;
    EXPECT_EQ(cells[14], (BoardCell{c.percent, c.colour})) << c.last;
    EXPECT_EQ(cells[6].colour, c.colour);
    EXPECT_EQ(cells[5], (BoardCell{"3", CellColour::Yellow}));
    EXPECT_EQ(cells[9], (BoardCell{"1200", CellColour::Yellow}));
    EXPECT_EQ(cells[15], (BoardCell{"10.00", CellColour::LightGrey}));
    EXPECT_EQ(cells[0], (BoardCell{"1", CellColour::Yellow}));
  }
}

TEST(BoardCells, MainContractsAreRedAndStaleRowsShowDashes) {
  // This row has a main-contract name and marker -1; the first three columns come out red and
  // every later column a grey dash.
  QuoteRow row = crudeRow("10.50");
  row.name = "原油2607(主力)";
  row.marker = -1;
  auto cells = boardRowCells(4, row, 2);
  EXPECT_EQ(cells[0], (BoardCell{"5", CellColour::Red}));
  EXPECT_EQ(cells[1], (BoardCell{"CLN6", CellColour::Red}));
  EXPECT_EQ(cells[2], (BoardCell{"原油2607(主力)", CellColour::Red}));
  // Row index 4 is shown as "5" in column 0.
  for (std::size_t c = 3; c < kBoardColumnCount; ++c) EXPECT_EQ(cells[c], (BoardCell{"---", CellColour::LightGrey}));
}

// Texts that do not parse as numbers pass through unchanged, and an empty percent stays empty,
// with no "%" added.
TEST(BoardCells, TextsThatAreNotNumbersAreShownAsReceived) {
  QuoteRow row;
  row.code = "X";
  row.last = "n/a";
  row.prevClose = "abc";
  row.changePercent = "";
  auto cells = boardRowCells(0, row, 2);
  EXPECT_EQ(cells[3].text, "n/a");
  EXPECT_EQ(cells[15].text, "abc");
  EXPECT_EQ(cells[14].text, "");
}

TEST(BoardCells, ColumnTableHasTheHeadersAndWidths) {
  EXPECT_STREQ(kBoardColumns[0].header, "序号");
  EXPECT_EQ(kBoardColumns[2].width, 135);
  EXPECT_STREQ(kBoardColumns[15].header, "昨收盘价");
  EXPECT_EQ(kBoardColumns[13].width, 70);
  auto red = rgbOf(CellColour::Red);
  EXPECT_EQ((std::array{red.red, red.green, red.blue}), (std::array{255, 60, 57}));
}

}  // namespace
