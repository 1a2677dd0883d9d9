// Decimal text formatting, the panel's row texts, the status names and the
// position profit.
#include <gtest/gtest.h>

#include "client/desk/decimal_text.h"
#include "client/desk/order_rows.h"
#include "tests/support/param_name.h"

using namespace velmora::desk;

namespace {

// A decimal-formatting case: the input text, the number of decimals, whether to round or cut, and
// the exact expected output.
struct DecimalCase {
  const char* text;
  int decimals;
  bool round;
  const char* expected;
};

// gtest parameter names may only contain letters, digits and underscores, hence spelledName. The
// "_To<n>" and "_Cut" suffixes keep cases with the same text apart.
std::string nameOf(const DecimalCase& c) {
  return velmora::testing::spelledName(c.text) + "_To" + std::to_string(c.decimals) + (c.round ? "" : "_Cut");
}

void PrintTo(const DecimalCase& c, std::ostream* os) {
  *os << nameOf(c);
}

class DecimalText : public ::testing::TestWithParam<DecimalCase> {};

}  // namespace

// The << c.text adds the raw input to a failure message, which the generated name only spells out.
TEST_P(DecimalText, FormatsAsTheTablesShowIt) {
  const auto& c = GetParam();
  EXPECT_EQ(formatDecimal(c.text, c.decimals, c.round), c.expected) << c.text;
}

// Halves round away from zero ("2.345" to "2.35", "-1.5" to "-2"), and carries add a digit
// ("999.96" to "1000.0"). A negative that rounds to zero loses its sign. Blanks, a plus sign and
// leading zeros are dropped, and a bare ".5" gains its 0. Text that is not one number comes back
// unchanged, empty text included.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalText,
                         ::testing::Values(DecimalCase{"2.345", 2, true, "2.35"},
                                           DecimalCase{"9.995", 2, true, "10.00"},
                                           DecimalCase{"-0.001", 2, true, "0.00"}, DecimalCase{"2.5", 2, true, "2.50"},
                                           DecimalCase{"12ab", 2, true, "12ab"}, DecimalCase{"2.349", 2, false, "2.34"},
                                           DecimalCase{"  +007.1 ", 0, true, "7"}, DecimalCase{"-1.5", 0, true, "-2"},
                                           DecimalCase{".5", 1, true, "0.5"}, DecimalCase{"999.96", 1, true, "1000.0"},
                                           DecimalCase{"1.2.3", 2, true, "1.2.3"}, DecimalCase{"1-2", 2, true, "1-2"},
                                           DecimalCase{"+", 2, true, "+"}, DecimalCase{"-.", 2, true, "-."},
                                           DecimalCase{"", 2, true, ""}, DecimalCase{"---", 2, true, "---"},
                                           DecimalCase{"-0.004", 2, true, "0.00"}, DecimalCase{"5", 3, true, "5.000"}),
                         [](const auto& test) { return nameOf(test.param); });

TEST(OrderRows, ItemBecomesARowWithStatusFeeAndAverage) {
  velmora::gateway::SubmittedOrdersResult item;
  item.s = {"CLN6",     "原油2607(主力)", "NYMEX", "1001", "0", "44.95", "2",
            "20261217", "10:00:01",       "89.90", "2.5",  "1", "2",     "Filled"};
  // The time joins s[7] and s[8] with a space, and status "Filled" maps to its display text. The
  // average is 89.90 over 2, written with six decimals.
  OrderRow row = rowFromItem(item);
  EXPECT_EQ(row[OrderRow::kTime], "20261217 10:00:01");
  EXPECT_EQ(row[OrderRow::kStatus], "已成交");
  EXPECT_EQ(row[OrderRow::kFee], "2.5");
  EXPECT_EQ(row[OrderRow::kAverage], "44.950000");
  EXPECT_EQ(row[OrderRow::kOrderId], "1001");
  // The list line drops the name's bracketed suffix, shows direction "0" as the buy text, and
  // writes price, fee and average to 2 decimals.
  EXPECT_EQ(orderListLine(row, 2), "20261217 10:00:01,原油2607,CLN6,限价,买,44.95,2,2,已成交,2.50,44.95,1001");
  EXPECT_EQ(executionRowText(row, 2), "20261217 10:00:01,原油2607,CLN6,买,44.95,2,1001");

  // An unknown status letter gives an empty status, a zero fee gives "---", and a zero in s[12]
  // gives "---" as average instead of a division.
  item.s[13] = "X";
  item.s[10] = "0";
  item.s[12] = "0";
  row = rowFromItem(item);
  EXPECT_EQ(row[OrderRow::kStatus], "");
  EXPECT_EQ(row[OrderRow::kFee], "---");
  EXPECT_EQ(row[OrderRow::kAverage], "---");
}

TEST(OrderRows, StatusNamesFromLettersAndServerStates) {
  EXPECT_EQ(statusFromLetter("C"), "已取消");
  // A single letter and the server's full state name may map to the same text, as "S" and
  // "PreSubmitted" do here.
  EXPECT_EQ(statusFromLetter("PreSubmitted"), "已提交");
  EXPECT_EQ(statusFromLetter("S"), "已提交");
  EXPECT_EQ(statusFromLetter("I"), "已作废");
  EXPECT_EQ(statusFromServerState("PendingCancel"), "已取消");
  EXPECT_EQ(statusFromServerState("Received"), "已接收");
  // An unknown server state passes through unchanged; statusFromLetter above is only shown with
  // known inputs.
  EXPECT_EQ(statusFromServerState("Weird"), "Weird");
}

// Rows are ordered by their time text, newest first; "c" has the same time as "a" and goes after
// it, so earlier inserts keep their place.
TEST(OrderRows, NewestFirstIsStable) {
  std::vector<OrderRow> rows;
  auto make = [](const char* time, const char* id) {
    OrderRow r;
    r[OrderRow::kTime] = time;
    r[OrderRow::kOrderId] = id;
    return r;
  };
  insertNewestFirst(rows, make("20261217 10:00:00", "a"));
  insertNewestFirst(rows, make("20261217 10:00:05", "b"));
  insertNewestFirst(rows, make("20261217 10:00:00", "c"));
  insertNewestFirst(rows, make("20261216 23:59:59", "d"));
  std::string order;
  for (const auto& r : rows) order += r[OrderRow::kOrderId];
  EXPECT_EQ(order, "bacd");
}

TEST(OrderRows, PositionProfitRoundsLastAndCostFirst) {
  PositionRow p;
  p.code = "CLN6";
  p.name = "原油2607(主力)";
  p.direction = "0";
  p.quantity = "2";
  p.averageCost = "44.9449";  // cost to 3 decimals: 44.945
  p.multiplier = "1000";
  p.currency = "USD";
  // last 45.006 to 2 decimals: 45.01; (45.01 - 44.945) * 2 * 1000 = 130
  EXPECT_EQ(positionProfit(p, "45.006", 2), "130.000000");
  // Direction "1" negates the same difference, giving -130.
  p.direction = "1";
  EXPECT_EQ(positionProfit(p, "45.006", 2), "-130.000000");
  // A direction that is neither "0" nor "1" gives "---".
  p.direction = "7";
  EXPECT_EQ(positionProfit(p, "45.006", 2), "---");
  p.direction = "0";
  // An empty last price gives "---" rather than a profit against zero.
  EXPECT_EQ(positionProfit(p, "", 2), "---");
  p.profit = "130.000000";
  p.closing = true;
  // A closing row swaps the name's bracketed suffix for the closing text, writes the profit to 2
  // decimals, and shows currency "USD" as its display name.
  EXPECT_EQ(positionRowText(p, 2), "原油2607(平仓中),CLN6,买,2,44.945,130.00,美元");
}
