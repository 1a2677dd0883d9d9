/*
 * Tests ByteBuffer growth and MessageCutter, which cuts a byte stream into messages handed to a
 * callback. A frame is "^^", a length text, "~~" and that many payload bytes. Anything else is
 * reply text that waits until it ends with "#@", and one message takes everything up to the last
 * "#@" buffered. A "^^" starts a frame only at the start of the buffered bytes or right after a
 * "#@", so inside a reply it is text. Length texts over 32 characters and bytes that cannot fit
 * the limit are dropped and counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gateway/byte_buffer.h"
#include "client/gateway/message_cutter.h"

using velmora::gateway::ByteBuffer;
using velmora::gateway::MessageCutter;

namespace {

// Messages can come out of any read, or of none, so results are gathered across all reads rather
// than per read.
std::vector<std::string> feedAll(MessageCutter& cutter, const std::vector<std::string>& reads) {
  std::vector<std::string> messages;
  for (const auto& read : reads) {
    cutter.feed(read, [&](std::string_view m) { messages.emplace_back(m); });
  }
  return messages;
}

// Only the size of left is compared, against the count of bytes the cutter still buffers.
struct CutCase {
  const char* name;
  std::vector<std::string> reads;
  std::vector<std::string> messages;
  std::string left;  // bytes still waiting afterwards
};

// Test names show the case name, not the bytes of the record.
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds an n-character length text whose value is just the last digit, so digits(33, '5') still
// means 5 and only the text's length is under test.
std::string digits(std::size_t n, char last) {
  return std::string(n - 1, '0') + last;
}

}  // namespace

// The first append allocates 256 bytes and growth doubles, so 610 bytes need 512 and then 1024.
// After drain(600), the ten remaining b's sit at offset 600. Appending 500 makes 510, which fits
// in 1024 once the bytes slide to the front, so capacity stays and the offset returns to 0.
TEST(ByteBuffer, GrowsByDoublingFrom256AndSlidesInsteadOfGrowing) {
  ByteBuffer buffer;
  EXPECT_EQ(buffer.capacity(), 0u);
  ASSERT_TRUE(buffer.append(std::string(10, 'a')));
  EXPECT_EQ(buffer.capacity(), 256u);
  ASSERT_TRUE(buffer.append(std::string(600, 'b')));
  EXPECT_EQ(buffer.capacity(), 1024u);  // 610 needs two doublings
  buffer.drain(600);
  EXPECT_EQ(buffer.misalignment(), 600u);
  ASSERT_TRUE(buffer.append(std::string(500, 'c')));  // fits once slid back
  EXPECT_EQ(buffer.capacity(), 1024u);
  EXPECT_EQ(buffer.misalignment(), 0u);
  EXPECT_EQ(buffer.view(), std::string(10, 'b') + std::string(500, 'c'));
  // Offset 9 is the last b followed by the first c, so a search starting at 10 misses it.
  EXPECT_EQ(buffer.find("bc"), 9u);
  EXPECT_EQ(buffer.find("bc", 10), ByteBuffer::npos);
  EXPECT_EQ(buffer.find("zz"), ByteBuffer::npos);
  buffer.drain(100000);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.misalignment(), 0u);
  buffer.release();
  EXPECT_EQ(buffer.capacity(), 0u);
  EXPECT_EQ(buffer.find("a"), ByteBuffer::npos);
}

class Cutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cutting, GivesTheMessagesAndKeepsTheRest) {
  MessageCutter cutter;
  EXPECT_EQ(feedAll(cutter, GetParam().reads), GetParam().messages);
  EXPECT_EQ(cutter.buffered(), GetParam().left.size());
}

INSTANTIATE_TEST_SUITE_P(
    WireTexts, Cutting,
    ::testing::Values(
        CutCase{"length split inside ~~", {"^^5~", "~hello"}, {"hello"}, ""},
        CutCase{"payload split, then two frames", {"^^5~~hel", "lo^^3~~abc"}, {"hello", "abc"}, ""},
        CutCase{"two frames in one read", {"^^5~~hello^^3~~abc"}, {"hello", "abc"}, ""},
        CutCase{"frame start split", {"^", "^3~~abc"}, {"abc"}, ""},
        CutCase{"32-character length text", {"^^" + digits(32, '5') + "~~hello"}, {"hello"}, ""},
        CutCase{"33-character length text drops the header", {"^^" + digits(33, '5') + "~~hello"}, {}, "hello"},
        CutCase{"bad header, then a reply", {"^^" + std::string(33, '1') + "~~abc", "Q@1#@"}, {"abcQ@1#@"}, ""},
        CutCase{"^^ inside unended text is text", {"x~~y^^3~~abc"}, {}, "x~~y^^3~~abc"},
        CutCase{"no digits is length 0", {"^^~~rest"}, {""}, "rest"},
        CutCase{"leading digits count", {"^^3x~~abcdef"}, {"abc"}, "def"},
        CutCase{"text before ^^ waits for its #@", {"junk^^3~~abc", "#@"}, {"junk^^3~~abc#@"}, ""},
        CutCase{"two replies in one read are one message", {"A@1#@B@2#@"}, {"A@1#@B@2#@"}, ""},
        CutCase{
            "reply split across reads is kept whole", {"OrderInfo@oid:1#", "st:2#@"}, {"OrderInfo@oid:1#st:2#@"}, ""},
        CutCase{"terminator split", {"A#", "@"}, {"A#@"}, ""},
        CutCase{"text after the last #@ waits", {"A#@B#@C", "D#@"}, {"A#@B#@", "CD#@"}, ""},
        CutCase{"text without terminator waits", {"SummaryResult@x"}, {}, "SummaryResult@x"},
        CutCase{"frame then reply in one read", {"^^3~~abcQ@1#@"}, {"abc", "Q@1#@"}, ""},
        CutCase{"reply in front of a frame goes first", {"Q@1#@^^3~~abc"}, {"Q@1#@", "abc"}, ""},
        CutCase{"replies before a frame", {"A@1#@B@2#@^^3~~abc"}, {"A@1#@B@2#@", "abc"}, ""},
        CutCase{"^^ inside a reply stays in it",
                {"OrderInfo@clientname:demo#cn:Q^^1500~~R#qy:1#@^^3~~abc"},
                {"OrderInfo@clientname:demo#cn:Q^^1500~~R#qy:1#@", "abc"},
                ""},
        CutCase{"^^ inside a reply split across reads",
                {"OrderInfo@cn:Q^", "^1500~", "~R#qy:1#", "@A@1#@"},
                {"OrderInfo@cn:Q^^1500~~R#qy:1#@", "A@1#@"},
                ""},
        CutCase{"lone ^ behind a reply", {"A@1#@^", "x#@^", "^1~~b"}, {"A@1#@", "^x#@", "b"}, ""},
        CutCase{"reply goes on while its frame waits", {"Q@1#@^^3~"}, {"Q@1#@"}, "^^3~"},
        CutCase{"reply before a bad header", {"Q@1#@^^" + digits(33, '3') + "~~abc#@"}, {"Q@1#@", "abc#@"}, ""},
        CutCase{"GBK bytes are cut as bytes",
                {"^^4~~\xC4\xE3\xBA\xC3", "\xD6\xD0#@"},
                {"\xC4\xE3\xBA\xC3", "\xD6\xD0#@"},
                ""}),
    [](const auto& param) {
      // Parameter names may hold only letters, digits and underscores, so every other character of
      // the case name becomes an underscore.
      std::string name;
      for (char c : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Splits the stream at every pair of points i ≤ j into three reads, the middle one empty when i
// equals j, and then one byte per read. Each way must give the same six messages and leave nothing
// buffered. The second frame's 12 bytes include "#|@", "~~" and "^^^^", and "^^0~~" gives an empty
// message.
TEST(Cutting, SameMessagesWhereverTheStreamIsSplit) {
  // Payloads may hold the delimiters themselves; the length decides. A
  // "^^" inside a reply is text.
  const std::string stream = "^^5~~hello^^12~~\xC4\xE3#|@~~^^^^x^^0~~Quote@1#\xBA\xC3#@^^2~~okQ@cn:^^9~~R#@";
  const std::vector<std::string> expected = {"hello", "\xC4\xE3#|@~~^^^^x", "", "Quote@1#\xBA\xC3#@",
                                             "ok",    "Q@cn:^^9~~R#@"};
  {
    MessageCutter cutter;
    ASSERT_EQ(feedAll(cutter, {stream}), expected);
  }
  for (std::size_t i = 1; i < stream.size(); ++i) {
    for (std::size_t j = i; j < stream.size(); ++j) {
      MessageCutter cutter;
      auto got = feedAll(cutter, {stream.substr(0, i), stream.substr(i, j - i), stream.substr(j)});
      ASSERT_EQ(got, expected) << "split at " << i << " and " << j;
      ASSERT_EQ(cutter.buffered(), 0u);
    }
  }
  MessageCutter bytewise;
  std::vector<std::string> reads;
  for (char c : stream) reads.emplace_back(1, c);
  EXPECT_EQ(feedAll(bytewise, reads), expected);
}

// With limit 64, "^^58~~" is 6 header bytes plus 58 payload, exactly 64. A length of 59 would make
// 65, so that header is dropped and its payload waits as text until "#@". Forty x's plus forty y's
// without "#@" exceed 64 and are dropped, and the reply after them still comes through.
TEST(Cutting, NothingIsBufferedPastTheLimit) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> messages;
  } cases[] = {
      // limit 64: a frame of 6 header bytes may carry 58 bytes
      {"largest frame that fits",
       {"^^58~~" + std::string(30, 'a'), std::string(28, 'b')},
       {std::string(30, 'a') + std::string(28, 'b')}},
      {"frame one byte too large drops its header",
       {"^^59~~" + std::string(57, 'a') + "#@"},
       {std::string(57, 'a') + "#@"}},
      {"huge length text", {"^^99999999999999999999999999999999~~abc"}, {}},
      {"unterminated text is dropped, the stream goes on",
       {std::string(40, 'x'), std::string(40, 'y'), "Q@1#@"},
       {"Q@1#@"}},
      {"^^ without ~~ is dropped past the limit", {"^^1", std::string(70, '1'), "^^2~~ok"}, {"ok"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageCutter cutter(64);
    std::vector<std::string> got;
    for (const auto& read : c.reads) {
      cutter.feed(read, [&](std::string_view m) { got.emplace_back(m); });
      // Checked after every read, not just at the end.
      EXPECT_LE(cutter.buffered(), 64u);
    }
    EXPECT_EQ(got, c.messages);
  }
  EXPECT_EQ(MessageCutter().limit(), 8u * 1024 * 1024);
}

// The 37 bytes are the dropped header: two carets, 33 digits and two tildes. The 70 x's without
// "#@" exceed the limit of 64 and are dropped too.
TEST(Cutting, DiscardedBytesAreCounted) {
  MessageCutter cutter(64);
  feedAll(cutter, {"^^" + std::string(33, '1') + "~~", std::string(70, 'x'), "Q@1#@"});
  EXPECT_EQ(cutter.discardedBytes(), 37u + 70u);
  EXPECT_EQ(cutter.buffered(), 0u);
}
