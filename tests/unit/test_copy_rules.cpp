// The copy order rules: price rounded down to whole ticks, lots, side, price
// type, and the limit watch's threshold.
#include <gtest/gtest.h>

#include "client/replenish/copy_rules.h"
#include "tests/support/param_name.h"

using namespace velmora::replenish;

namespace {

// expected holds the price text, an empty string when nothing was filled, and nullopt when no
// order may be placed.
struct PriceCase {
  const char* ps;
  const char* fnum;
  int precision;
  const char* tick;
  std::optional<std::string> expected;
};

// Builds the parameterized test's name from the fill price, the lots and the tick.
std::string nameOf(const PriceCase& c) {
  using velmora::testing::spelledName;
  return spelledName(c.ps) + "_Lots" + spelledName(c.fnum) + "_Tick" + spelledName(c.tick);
}

// Lets gtest print the case by that same name in failure messages.
void PrintTo(const PriceCase& c, std::ostream* os) {
  *os << nameOf(c);
}

class CopyPrice : public ::testing::TestWithParam<PriceCase> {};

TEST_P(CopyPrice, RoundsTheAverageFillDownToWholeTicks) {
  const auto& c = GetParam();
  // The average fill is ps divided by fnum; for example, 34.2468 over 2 lots is 17.1234, which
  // rounds down to 3424 ticks of 0.005, that is 17.12.
  EXPECT_EQ(copyPriceText(c.ps, c.fnum, c.precision, c.tick), c.expected) << c.ps << "/" << c.fnum;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyPrice,
    ::testing::Values(PriceCase{"17.1234", "1", 3, "0.005", "17.120000"},  // 17123 ÷ 5 = 3424 ticks
                      PriceCase{"34.2468", "2", 3, "0.005", "17.120000"},  // average over two lots
                      PriceCase{"0.87", "3", 2, "0.01", "0.290000"},       // on a tick despite binary fractions
                      PriceCase{"1300.05", "1", 1, "0.1", "1300.000000"},
                      PriceCase{"12.5", "0", 2, "0.01", ""},                 // nothing filled: no price
                      PriceCase{"1.23456", "1", 2, "0.00001", std::nullopt}  // scaled tick 0: no order
                      ),
    [](const auto& test) { return nameOf(test.param); });

TEST(CopyRules, LotsSideAndPriceType) {
  // The lots multiply: 2 times 3 gives 6, and a zero factor gives 0.
  EXPECT_EQ(copyQuantityText("2", "3"), "6");
  EXPECT_EQ(copyQuantityText("1", "0"), "0");

  struct SideCase {
    const char* customer;
    const char* direction;
    std::optional<std::string> side;
  };
  // 反向 turns the customer's side around, 同向 keeps it, and an unknown direction or side gives no
  // side.
  for (const auto& c : {SideCase{"买", "同向", "B"}, SideCase{"买", "反向", "S"}, SideCase{"卖", "同向", "S"},
                        SideCase{"卖", "反向", "B"}, SideCase{"BUY", "反向", "S"}, SideCase{"买", "顺向", std::nullopt},
                        SideCase{"平", "同向", std::nullopt}}) {
    EXPECT_EQ(copySide(c.customer, c.direction), c.side) << c.customer << c.direction;
  }

  EXPECT_EQ(copyPriceType("市价"), "M");
  EXPECT_EQ(copyPriceType("限价"), "L");
  EXPECT_EQ(copyPriceType("止损"), std::nullopt);
}

TEST(CopyRules, TheWatchGivesUpOnlyPastTheThreshold) {
  // With a buy at 100.00, 3 ticks of 0.01 put the threshold at 100.03; a buy gives up only above
  // it, a sell only below 99.97.
  double buy = watchThreshold(100.00, "3", "0.01", "B");
  EXPECT_FALSE(thresholdCrossed("100.03", buy, "0.01", "B"));  // equal is not enough
  EXPECT_TRUE(thresholdCrossed("100.04", buy, "0.01", "B"));
  EXPECT_FALSE(thresholdCrossed("90", buy, "0.01", "B"));

  double sell = watchThreshold(100.00, "3", "0.01", "S");
  EXPECT_FALSE(thresholdCrossed("99.97", sell, "0.01", "S"));
  EXPECT_TRUE(thresholdCrossed("99.96", sell, "0.01", "S"));
  // No quote yet: the empty text reads 0, below any sell threshold.
  EXPECT_TRUE(thresholdCrossed("", sell, "0.01", "S"));
  EXPECT_FALSE(thresholdCrossed("", buy, "0.01", "B"));

  // The unfilled lots are the ordered lots minus the filled ones: 5 minus 2 leaves 3.
  EXPECT_EQ(unfilledLotsText("5", "2"), "3");
}

TEST(CopyRules, OrderTimesAndTicksForTheGuards) {
  // Both the dashed and the compact date forms are read; a time without a date gives no value.
  auto a = orderTimeSeconds("2026-12-17 10:00:00");
  auto b = orderTimeSeconds("20261217 10:00:30");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*b - *a, 30);
  EXPECT_EQ(orderTimeSeconds("10:00:00"), std::nullopt);
  // The count is the same in either direction: 0.05 apart at a tick of 0.01 is 5 ticks.
  EXPECT_EQ(ticksBetween(100.00, 100.05, "0.01"), 5);
  EXPECT_EQ(ticksBetween(100.05, 100.00, "0.01"), 5);
}

}  // namespace
