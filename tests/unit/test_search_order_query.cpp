// The order-history dialog's query and display texts over a real order
// database file.
#include <gtest/gtest.h>

#include "client/desk/search_order_query.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using desk::CalendarDay;

namespace {

// Builds a stored order row; only the id, order time, side code, status, price total and filled
// count vary between test rows.
store::UserOrderRow order(std::string oid, std::string ot, std::string an, std::string st, std::string ps,
                          std::string fnum) {
  store::UserOrderRow r;
  r.clientName = "1001";
  r.cid = "c" + oid;
  r.fnum = std::move(fnum);
  r.mg = "2.50";
  r.oid = std::move(oid);
  r.ps = std::move(ps);
  r.st = std::move(st);
  r.ty = "限价";
  r.an = std::move(an);
  r.ot = std::move(ot);
  r.cn = "CL2503";
  r.qy = "3";
  r.op = "60.25";
  return r;
}

}  // namespace

// Both "YYYY-MM-DD" and "YYYYMMDD" are accepted. The date must exist, so 2024-02-29 (a leap year)
// passes and 2017-02-30 fails. Single-digit fields, other separators, extra characters and an
// empty string are refused.
TEST(SearchOrderQuery, DaysAreReadInBothFormsAndMustExist) {
  EXPECT_EQ(desk::parseCalendarDay("2025-01-02"), (CalendarDay{2025, 1, 2}));
  EXPECT_EQ(desk::parseCalendarDay("20240229"), (CalendarDay{2024, 2, 29}));
  for (const char* bad :
       {"20170230", "2025-13-01", "2025-1-2", "2025/01/02", "", "abcdefgh", "2025-01-02 ", "+2025-01-0"}) {
    EXPECT_FALSE(desk::parseCalendarDay(bad).has_value()) << bad;
  }
}

// Side and status codes map to display text, and text already in display form passes through
// unchanged.
TEST(SearchOrderQuery, CodesShowByNameAndTheAveragePriceNeedsAFill) {
  EXPECT_EQ(desk::sideText("0"), "买");
  EXPECT_EQ(desk::sideText("1"), "卖");
  EXPECT_EQ(desk::sideText("卖"), "卖");
  EXPECT_EQ(desk::statusText("F"), "已成交");
  EXPECT_EQ(desk::statusText("S"), "已提交");
  EXPECT_EQ(desk::statusText("P"), "已提交");
  EXPECT_EQ(desk::statusText("I"), "已作废");
  EXPECT_EQ(desk::statusText("C"), "已取消");
  EXPECT_EQ(desk::statusText("已成交"), "已成交");
  // The average is the price total divided by the filled count, with six decimals: 181.5 / 3 =
  // 60.5, shown as "60.500000".
  EXPECT_EQ(desk::averagePriceText("181.5", "3"), "60.500000");
  EXPECT_EQ(desk::averagePriceText("0", "3"), "---");
  EXPECT_EQ(desk::averagePriceText("", ""), "---");
  // A zero or empty total or count shows "---" instead of a division result.
  EXPECT_EQ(desk::averagePriceText("181.5", "0"), "---");  // never "inf"
}

TEST(SearchOrderQuery, TheDaysRangeIsReadNewestFirstWithTheDialogsColumns) {
  velmora::testing::TempDir dir;
  // A real database file in a temporary directory; the key argument is passed as given.
  store::CDBOrder orders(dir.file("DO"), "0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(orders.InsertAll({order("1", "2025-01-01 23:59:59", "0", "已成交", "181.5", "3"),
                                order("2", "2025-01-02 00:00:00", "1", "F", "0", "0"),
                                order("3", "2025-01-02 23:59:59", "0", "已取消", "60.25", "1"),
                                order("4", "2025-01-03 00:00:00", "0", "已成交", "60", "1")}));
  // The range is inclusive whole days. Orders at 2025-01-01 23:59:59 and 2025-01-03 00:00:00 lie
  // just outside 2025-01-02 and are excluded.
  auto rows = desk::searchOrders(orders, {2025, 1, 2}, {2025, 1, 2});
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  // Newest first, so order 3 comes before order 2. Its average is 60.25 / 1 = "60.250000", and its
  // side code "0" shows as "买".
  EXPECT_EQ((*rows)[0], (desk::SearchOrderRow{"2025-01-02 23:59:59", "1001", "CL2503", "限价", "买", "60.25", "3", "1",
                                              "已取消", "2.50", "60.250000", "3", "c3"}));
  // Order 2 is stored with code "F" and side "1"; its display columns show the mapped texts, and
  // its zero total gives "---" as the average.
  EXPECT_EQ((*rows)[1][0], "2025-01-02 00:00:00");
  EXPECT_EQ((*rows)[1][4], "卖");
  EXPECT_EQ((*rows)[1][8], "已成交");
  EXPECT_EQ((*rows)[1][10], "---");

  auto three = desk::searchOrders(orders, {2025, 1, 1}, {2025, 1, 3});
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(three->size(), 4u);
  // A start after the end is a successful empty result, not a failure.
  auto none = desk::searchOrders(orders, {2025, 1, 3}, {2025, 1, 1});
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}
