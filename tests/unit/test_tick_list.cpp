#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/records/code_index.h"
#include "client/records/quote.h"
#include "client/records/quote_packing.h"
#include "client/records/tick_list.h"

using velmora::market::Quote;
using velmora::market::TickArena;
using velmora::market::TickList;

namespace {

Quote quoteWith(const std::string& last, const std::string& stamp = "20160504 10:00:01") {
  Quote q;
  q.stamp = stamp;
  q.code = "CLM6";
  q.name = "原油1606";
  q.last = last;
  q.volume = "130";
  q.changeFlags = 2;
  q.pending = 1;
  return q;
}

}  // namespace

// Packing in room copies short texts a fixed width at a time: whatever the
// lengths around those widths, the bytes are the plain packing's.
TEST(QuotePacking, PackingInRoomGivesThePlainBytes) {
  std::vector<Quote> quotes;
  for (std::size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 254, 255, 300}) {
    Quote q = quoteWith(std::string(length, '7'));
    q.stopTime = std::string(length, 's');
    quotes.push_back(q);
  }
  Quote shortened = quoteWith("45.12");
  shortened.change.reserve(64);  // a short text in a long room
  shortened.change = "0.12";
  quotes.push_back(shortened);
  Quote withDepth = quoteWith("45.12");
  withDepth.levels[3] = "12";
  quotes.push_back(withDepth);
  for (const Quote& q : quotes) {
    const std::size_t size = velmora::market::packedSize(q);
    std::string plain(size, '\0');
    std::string roomy(size + velmora::market::kPackSlack, '\0');
    ASSERT_EQ(velmora::market::packQuote(q, plain.data()), plain.data() + size);
    ASSERT_EQ(velmora::market::packQuoteInRoom(q, roomy.data()), roomy.data() + size);
    EXPECT_EQ(roomy.substr(0, size), plain) << q.last.size();
    Quote back;
    velmora::market::unpackQuote(roomy.data(), back);
    EXPECT_EQ(back, q);
  }
}

// Lists filled through one arena read their own ticks in order, compare
// equal to lists holding the same ticks themselves, and copies keep their
// ticks once the arena is cleared and written again.
TEST(TickLists, ArenaTicksReadLikeOwnTicksAndCopiesOutliveTheArena) {
  TickArena arena;
  TickList a;
  TickList b;
  TickList own;
  for (int i = 0; i < 5; ++i) {
    a.push_back(quoteWith("4" + std::to_string(i)), arena);
    b.push_back(quoteWith(std::string(40 + i, 'b')), arena);  // interleaved, long texts
    own.push_back(quoteWith("4" + std::to_string(i)));
  }
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a.front().last, "40");
  EXPECT_EQ(a.back().last, "44");
  EXPECT_EQ(b[2].last, std::string(42, 'b'));
  EXPECT_EQ(a, own);
  EXPECT_FALSE(a == b);

  TickList copied = a;
  TickList assigned;
  assigned = b;
  TickList moved = std::move(b);
  EXPECT_TRUE(b.empty());  // NOLINT: a moved-from list reads empty
  arena.clear();
  TickList later;
  for (int i = 0; i < 8; ++i) later.push_back(quoteWith("9" + std::to_string(i)), arena);  // writes over a and b
  EXPECT_EQ(copied, own);
  EXPECT_EQ(copied[4].last, "44");
  EXPECT_EQ(assigned[2].last, std::string(42, 'b'));
  EXPECT_EQ(later[7].last, "97");
  (void)moved;

  // A list with ticks elsewhere keeps them when it takes one more.
  TickArena other;
  later.push_back(quoteWith("x"), other);
  later.push_back(quoteWith("y"));
  ASSERT_EQ(later.size(), 10u);
  EXPECT_EQ(later[0].last, "90");
  EXPECT_EQ(later[8].last, "x");
  EXPECT_EQ(later[9].last, "y");
  later.clear();
  EXPECT_TRUE(later.empty());
  later.push_back(quoteWith("z"), arena);
  EXPECT_EQ(later.back().last, "z");
}

TEST(CodeTexts, EqualCodesHashAndCompareEqualWhateverTheirLength) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string code;
    for (std::size_t i = 0; i < length; ++i) code += static_cast<char>('A' + (i * 7) % 26);
    const std::string copy = " " + code;  // another buffer, another alignment
    const std::string_view same(copy.data() + 1, length);
    EXPECT_EQ(velmora::market::codeHash(code), velmora::market::codeHash(same)) << length;
    EXPECT_TRUE(velmora::market::sameText(code, same)) << length;
    if (length == 0) continue;
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      std::string other = code;
      other[at] = '#';
      EXPECT_FALSE(velmora::market::sameText(code, other)) << length << " at " << at;
      EXPECT_NE(velmora::market::codeHash(code), velmora::market::codeHash(other)) << length << " at " << at;
    }
    EXPECT_FALSE(velmora::market::sameText(code, code.substr(0, length - 1)));
  }
}
