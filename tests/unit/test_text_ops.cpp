/*
 * Tests the wire text helpers that cut gateway records. These are split and field at a separator,
 * tail after the last "@", bracketed items, one-pass removal and trimming, locale-free number
 * reading and fixed formatting, and cuts measured in GBK bytes. The tests also cover the order
 * state and type display names. The last test checks the fast number paths bit for bit against
 * std::from_chars and std::to_chars on seeded random input.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "client/records/order_states.h"
#include "client/records/text_ops.h"

namespace wire = velmora::gateway::wire;
using Pieces = std::vector<std::string>;

namespace {

// split returns views into the text, which is copied here into owned strings so it compares with
// the expected Pieces. The text outlives the call in every use.
Pieces strings(const std::vector<std::string_view>& views) {
  return Pieces(views.begin(), views.end());
}

// One row of the split table: a text, a separator, and the pieces expected.
struct SplitCase {
  std::string text;
  std::string separator;
  Pieces pieces;
};

// Test names show the case, not the bytes of the record.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\" at \"" << c.separator << "\"";
}

}  // namespace

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, CutsAsTheDecodersExpect) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(strings(wire::split(c.text, c.separator)), c.pieces);
}

// Only a single final separator is dropped. For "a#b##" the pieces are "a", "b" and "", and only
// the last "#" adds nothing.
INSTANTIATE_TEST_SUITE_P(
    TextOps, SplitTable,
    ::testing::Values(SplitCase{"a#b#c", "#", {"a", "b", "c"}},
                      SplitCase{"a##b", "#", {"a", "", "b"}},       // adjacent separators: empty piece
                      SplitCase{"#a#b", "#", {"", "a", "b"}},       // leading separator: empty first piece
                      SplitCase{"a#b#", "#", {"a", "b"}},           // final separator: no trailing piece
                      SplitCase{"a#b##", "#", {"a", "b", ""}},      // only the last separator adds nothing
                      SplitCase{"", "#", {""}},                     // empty text: one empty piece
                      SplitCase{"#", "#", {"#"}},                   // not longer than the separator
                      SplitCase{"#@", "#@", {"#@"}},                //
                      SplitCase{"@", "#@", {"@"}},                  //
                      SplitCase{"abc", "#", {"abc"}},               // no separator
                      SplitCase{"x#@y#@", "#@", {"x", "y"}},        // two-character separator
                      SplitCase{"x#@#@y", "#@", {"x", "", "y"}},    //
                      SplitCase{"SMART CL|", "|", {"SMART CL"}}));  // the position code case

// field(text, n) is the nth piece of split(text, "@"), or empty past the end. Piece 1 is "[a#b]#"
// because only "@" cuts, and "#@" is not a separator here.
TEST(TextOps, FieldIsThePieceAtAndEmptyBeyond) {
  EXPECT_EQ(wire::field("PositionResult@[a#b]#@", 0), "PositionResult");
  EXPECT_EQ(wire::field("PositionResult@[a#b]#@", 1), "[a#b]#");
  EXPECT_EQ(wire::field("PositionResult@[a#b]#@", 2), "");
  EXPECT_EQ(wire::field("a@@b", 1), "");
  EXPECT_EQ(wire::field("a@@b", 2), "b");
  EXPECT_EQ(wire::field("@", 0), "@");  // as split: a text not longer than "@" is one piece
  EXPECT_EQ(wire::field("", 0), "");
  EXPECT_EQ(wire::field("", 3), "");
  // field() walks the text itself; it must agree with split() everywhere.
  for (std::string text : {"a@b@c", "@a@", "@@", "a@", "@a", "abc", "x@@@y@"}) {
    auto pieces = wire::split(text, "@");
    // n runs two past the piece count, which also checks the empty result beyond the end.
    for (std::size_t n = 0; n < pieces.size() + 2; ++n) {
      EXPECT_EQ(wire::field(text, n), n < pieces.size() ? pieces[n] : "") << text << " " << n;
    }
  }
}

// tail returns the text after the last "@". It returns the whole text when there is no "@", and an
// empty string when the text ends in "@".
TEST(TextOps, TailIsTheTextBehindTheLastAt) {
  EXPECT_EQ(wire::tail("OrderInfo@#cid:1#st:Filled"), "#cid:1#st:Filled");
  EXPECT_EQ(wire::tail("a@b@c"), "c");
  EXPECT_EQ(wire::tail("a@"), "");
  EXPECT_EQ(wire::tail("no at"), "no at");
}

// Each item runs from a "[" to the next "]". Reading stops for good at a "]" that comes before the
// next "[" or at a "[" with no closing "]".
TEST(TextOps, BracketItemsStopAtAStrayOrMissingBracket) {
  struct Case {
    std::string text;
    Pieces items;
  } cases[] = {
      {"[CL][lP=45.12]", {"CL", "lP=45.12"}},
      {"x[a]y[b]z", {"a", "b"}},
      {"[]", {""}},
      {"]a[b]", {}},         // "]" before "[": nothing
      {"[a][b", {"a"}},      // no closing bracket for the second
      {"[a]]x[b]", {"a"}},   // the next "]" comes before the next "["
      {"[a[b]c]", {"a[b"}},  // items do not nest
      {"no brackets", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(strings(wire::bracketItems(c.text)), c.items) << c.text;
  // The optional count stops after that many items, even if more follow.
  EXPECT_EQ(strings(wire::bracketItems("[a][b][c]", 2)), (Pieces{"a", "b"}));
}

// The text is scanned once. In "cicid:d:" the match at index 2 is removed and leaves "ci" + "d:" =
// "cid:", which is not searched again. An empty pattern changes nothing. trim strips spaces, tabs,
// CR and LF from both ends.
TEST(TextOps, RemoveAllTakesEveryOccurrenceInOnePass) {
  EXPECT_EQ(wire::removeAll("SMART SMART CL", "SMART "), "CL");
  EXPECT_EQ(wire::removeAll("#cid:17", "#cid:"), "17");
  EXPECT_EQ(wire::removeAll("cicid:d:", "cid:"), "cid:");  // what the removal leaves is not searched again
  EXPECT_EQ(wire::removeAll("abc", ""), "abc");
  EXPECT_EQ(wire::removeChar(" 2016 05 04 ", ' '), "20160504");
  EXPECT_EQ(wire::trim(" \t\r\nx y\r\n "), "x y");
  EXPECT_EQ(wire::trim(" \t "), "");
}

// readInteger skips leading whitespace, takes an optional sign and then digits up to the first
// non-digit. It gives 0 when no digits follow the sign, as with "- 3", and clamps overflow at the
// int64 limits; readInt32 clamps at the int32 limits.
TEST(TextOps, NumbersReadLikeTheCLibraryWithoutItsLocale) {
  struct IntCase {
    std::string text;
    std::int64_t value;
  } ints[] = {{"130", 130},
              {"  -7x", -7},
              {"+5", 5},
              {"abc", 0},
              {"", 0},
              {"12.9", 12},
              {"- 3", 0},
              {"99999999999999999999", INT64_MAX},
              {"-99999999999999999999", INT64_MIN}};
  // Each failure prints the input text that produced it.
  for (const auto& c : ints) EXPECT_EQ(wire::readInteger(c.text), c.value) << c.text;
  EXPECT_EQ(wire::readInt32("99999999999"), INT32_MAX);
  EXPECT_EQ(wire::readInt32("-99999999999"), INT32_MIN);

  struct NumberCase {
    std::string text;
    double value;
  } numbers[] = {{"45.12", 45.12}, {" -0.5", -0.5}, {"+2", 2},  {".5", 0.5},  {"1e3x", 1000},
                 {"abc", 0},       {"", 0},         {"+-1", 0}, {"1e-999", 0}};
  for (const auto& c : numbers) EXPECT_DOUBLE_EQ(wire::readNumber(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(wire::readNumber("1e999")));

  EXPECT_EQ(wire::formatFixed(0.12), "0.120000");
  EXPECT_EQ(wire::formatFixed(-1.5), "-1.500000");
  EXPECT_EQ(wire::formatFixed(1e20), "100000000000000000000.000000");
}

// gbkHead keeps the longest prefix whose GBK length fits in n, counting one byte per ASCII
// character and two per Chinese one, so four Chinese characters fill exactly 8. gbkTail does the
// same from the end: for "原油a" with 4, "a" takes 1 and 油 2, and 原 would need 2 more.
TEST(TextOps, GbkCutsCountTwoBytesPerChineseCharacter) {
  EXPECT_EQ(wire::gbkHead("20160504 10:00:01", 8), "20160504");
  EXPECT_EQ(wire::gbkTail("20160504 10:00:01", 8), "10:00:01");
  EXPECT_EQ(wire::gbkHead("原油期货合约", 8), "原油期货");
  EXPECT_EQ(wire::gbkHead("a原油", 4), "a原");  // the next character would need bytes 4 and 5
  EXPECT_EQ(wire::gbkTail("原油a", 4), "油a");
  EXPECT_EQ(wire::gbkHead("short", 8), "short");
  EXPECT_EQ(wire::gbkTail("", 8), "");
}

// Several server states share one label, such as the three "已提交" states. Only 已成交, 已作废 and 已取消 are
// final. An unknown state, like an unknown order type, is shown unchanged and is not final.
TEST(OrderStates, DisplayNamesAndFinalStates) {
  struct Case {
    std::string server;
    std::string shown;
    bool final;
  } cases[] = {
      {"Received", "已接收", false},      {"PreSubmitted", "已提交", false}, {"Submitted", "已提交", false},
      {"PendingSubmit", "已提交", false}, {"Filled", "已成交", true},        {"Inactive", "已作废", true},
      {"Cancelled", "已取消", true},      {"PendingCancel", "已取消", true}, {"ApiPending", "ApiPending", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::gateway::orderStateDisplayName(c.server), c.shown) << c.server;
    EXPECT_EQ(velmora::gateway::isFinalStateLabel(c.shown), c.final) << c.server;
  }
  EXPECT_EQ(velmora::gateway::orderTypeDisplayName("STP"), "条件止损价");
  EXPECT_EQ(velmora::gateway::orderTypeDisplayName("MOC"), "MOC");
  EXPECT_EQ(velmora::gateway::sideDisplayName("SELL"), "卖");
}

// Short decimals and values below 2^53 take quicker paths; they must give
// exactly what the full conversions give, ties and signs included.
TEST(TextOps, QuickNumberPathsMatchTheFullConversions) {
  // The reference reader uses std::from_chars, which ignores the locale just as readNumber must.
  auto fullRead = [](std::string_view text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  };
  // Precision 6 in fixed format matches formatFixed. 512 bytes is ample for the magnitudes
  // generated here.
  auto fullFormat = [](double value) {
    char buffer[512];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
  };
  // A fixed seed makes any failing input the same on every run.
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    // Builds "digits.digits" and then cuts it to a random length from 1 to its full size, so some
    // texts end inside the integer part or right at the dot.
    std::string text = std::to_string(random() % 100000000) + "." + std::to_string(random() % 1000000);
    text.resize(1 + random() % text.size());
    // Comparing bit patterns tells -0.0 from 0.0 and catches a last-bit rounding difference that a
    // near-equal test would hide.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(wire::readNumber(text)), std::bit_cast<std::uint64_t>(fullRead(text)))
        << text;
    // A mantissa below 2^53 is exact as a double. Scaling by 2^-70 to 2^9 gives values from far
    // below the sixth decimal up to about 4.6e18, and odd iterations are negated.
    double value = std::ldexp(static_cast<double>(random() % (1ull << 53)), static_cast<int>(random() % 80) - 70);
    if (i % 2 == 1) value = -value;
    EXPECT_EQ(wire::formatFixed(value), fullFormat(value)) << value;
  }
  // 1/128 = 0.0078125 has seven decimals, so rounding to six lands exactly on a half and tests the
  // tie rule. ±0.0 and ±1e-300 test the sign. 2^53−1 and 1e16 sit at and above the exact integer
  // range.
  for (double tie : {1.0 / 128, 3.0 / 128, -5.0 / 128, 0.0, -0.0, 1e-300, -1e-300, 9007199254740991.0, 1e16}) {
    EXPECT_EQ(wire::formatFixed(tie), fullFormat(tie));
  }
  // A 19-digit input is too long for the short-decimal path and must still match the full
  // conversion exactly.
  EXPECT_EQ(wire::readNumber("0.0000000000000000001"), 1e-19);
  EXPECT_EQ(wire::readNumber("1234567890123456789"), 1234567890123456789.0);
}
