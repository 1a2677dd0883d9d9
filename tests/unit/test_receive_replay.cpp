// Recorded sessions of the sandbox (tests/unit/replay/*.txt, one TCP read a
// line) through the real cutter and decoders: whole, cut at every byte
// position, and with every pair of consecutive reads joined. However TCP
// splits or coalesces the reads, the decoded steps must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/depth_decoder.h"
#include "client/gateway/decoders/market_decoder.h"
#include "client/gateway/decoders/query_decoder.h"
#include "client/gateway/decoders/trade_decoder.h"
#include "client/gateway/message_cutter.h"
#include "platform/text_codec.h"
#include "tests/support/decoder_steps_text.h"

using namespace velmora::gateway;
using Reads = std::vector<std::string>;

namespace {

enum class Kind { Trade, Query, Market, Depth };

struct Session {
  const char* file;
  Kind kind;
  // What the whole session decodes to, counted by step line.
  std::vector<std::pair<std::string, std::size_t>> expectedCounts;
};

void PrintTo(const Session& s, std::ostream* os) {
  *os << s.file;
}

// Assumes a hex digit. OR-ing with 0x20 maps 'A'-'F' onto 'a'-'f', so "4F" and "4f" both give 79.
int hexValue(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// One recorded line is one read. "\\\\" gives one backslash and "\\x" followed by two hex digits
// gives one byte. Any other backslash is dropped and the next character kept. A missing file
// yields no reads.
Reads loadReads(const std::string& name) {
  std::ifstream in(std::string(VELMORA_REPLAY_DIR) + "/" + name);
  Reads reads;
  std::string line;
  while (std::getline(in, line)) {
    std::string read;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 >= line.size()) {
        read += line[i];
      } else if (line[i + 1] == '\\') {
        read += '\\';
        ++i;
      } else if (line[i + 1] == 'x' && i + 3 < line.size()) {
        read += static_cast<char>(hexValue(line[i + 2]) * 16 + hexValue(line[i + 3]));
        i += 3;
      }
    }
    reads.push_back(std::move(read));
  }
  return reads;
}

// What the reader does with the steps to the state it passes back in.
void followState(const DecoderSteps& steps, int& state) {
  for (const auto& step : steps) {
    if (const auto* a = std::get_if<DecoderAction>(&step)) {
      if (a->kind == ActionKind::SetConnectionState) state = a->state;
      if (a->kind == ActionKind::ForcedLogout) state = kForcedOut;
    }
  }
}

void append(DecoderSteps& to, DecoderSteps&& steps) {
  for (auto& s : steps) to.push_back(std::move(s));
}

// The steps, and the market decoder whose messages its quote batches show.
struct Replayed {
  DecoderSteps steps;
  std::unique_ptr<MarketDecoder> market;
};

// The cutter puts messages back together across reads, and each one goes from GBK to UTF-8 before
// decoding. Trade and query messages get the state their previous steps left, starting from
// kConnecting.
Replayed replay(Kind kind, const Reads& reads) {
  MessageCutter cutter;
  std::vector<std::string> messages;
  for (const auto& read : reads) {
    cutter.feed(read, [&](std::string_view m) { messages.push_back(velmora::platform::text::gbkToUtf8Lossy(m)); });
  }
  Replayed out;
  DecoderSteps& steps = out.steps;
  int state = kConnecting;
  switch (kind) {
    case Kind::Trade:
      for (const auto& m : messages) {
        auto s = decodeTradeMessage(m, state);
        followState(s, state);
        append(steps, std::move(s));
      }
      break;
    case Kind::Query:
      for (const auto& m : messages) {
        auto s = decodeQueryMessage(m, state);
        followState(s, state);
        append(steps, std::move(s));
      }
      break;
    case Kind::Market: {
      // One reader cycle for the whole session: how many cycles the reads
      // fall into is a matter of timing, not of cutting.
      out.market = std::make_unique<MarketDecoder>(1);
      std::vector<StampedText> texts;
      for (const auto& m : messages) texts.push_back({"20261217 09:30:00", m});
      steps = out.market->decodeCycle(texts);
      break;
    }
    case Kind::Depth: {
      // Each depth message is decoded as its own cycle.
      DepthDecoder decoder;
      for (const auto& m : messages) {
        std::string_view text = m;
        append(steps, decoder.decodeCycle({&text, 1}));
      }
      break;
    }
  }
  return out;
}

bool sameStep(const DecoderStep& a, const DecoderStep& b) {
  // The variant index is compared first, so the std::get calls below cannot throw.
  if (a.index() != b.index()) return false;
  if (const auto* d = std::get_if<Delivery>(&a)) {
    const auto& e = std::get<Delivery>(b);
    return d->message == e.message && d->slot == e.slot && d->payload == e.payload && d->wparam == e.wparam &&
           d->lparam == e.lparam;
  }
  const auto& x = std::get<DecoderAction>(a);
  const auto& y = std::get<DecoderAction>(b);
  return x.kind == y.kind && x.role == y.role && x.state == y.state && x.flag == y.flag;
}

// Empty when equal, else where they part.
std::string difference(const DecoderSteps& want, const DecoderSteps& got) {
  // Pairs are compared up to the shorter length, and only then are the lengths compared, so a
  // prefix match still reports the count.
  std::size_t n = std::min(want.size(), got.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!sameStep(want[i], got[i])) {
      return "step " + std::to_string(i) + ": want " + velmora::testing::describe(want[i]) + ", got " +
             velmora::testing::describe(got[i]);
    }
  }
  if (want.size() != got.size()) {
    return std::to_string(want.size()) + " steps wanted, " + std::to_string(got.size()) + " got";
  }
  return {};
}

// position is a byte offset into the joined stream, and only the read it falls strictly inside is
// split. For reads "abc","de": position 4 becomes "abc","d","e", and position 3 falls on a
// boundary and changes nothing. After that read, SIZE_MAX keeps the later reads whole.
Reads cutAt(const Reads& reads, std::size_t position) {
  Reads out;
  for (const auto& read : reads) {
    if (position > 0 && position < read.size()) {
      out.push_back(read.substr(0, position));
      out.push_back(read.substr(position));
    } else {
      out.push_back(read);
    }
    position = position >= read.size() ? position - read.size() : SIZE_MAX;
  }
  return out;
}

}  // namespace

class ReceiveReplay : public ::testing::TestWithParam<Session> {};

TEST_P(ReceiveReplay, SameStepsWhateverTheReads) {
  const Session& session = GetParam();
  const Reads reads = loadReads(session.file);
  ASSERT_GE(reads.size(), 2u) << "missing recording " << session.file;
  std::string whole;
  for (const auto& r : reads) whole += r;

  // The reference comes from the whole session as a single read, and every other split must match
  // it step for step.
  const Replayed replayed = replay(session.kind, {whole});
  const DecoderSteps& want = replayed.steps;
  // Counts per described step line check that the reference itself decoded as expected, not merely
  // that it is consistent.
  for (const auto& [line, count] : session.expectedCounts) {
    auto lines = velmora::testing::describe(want);
    EXPECT_EQ(static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line)), count) << line;
  }

  EXPECT_EQ(difference(want, replay(session.kind, reads).steps), "") << "as recorded";
  // ASSERT stops at the first failing byte position instead of reporting thousands of them.
  for (std::size_t position = 1; position < whole.size(); ++position) {
    ASSERT_EQ(difference(want, replay(session.kind, cutAt(reads, position)).steps), "") << "cut at byte " << position;
  }
  Reads bytes;
  for (char c : whole) bytes.emplace_back(1, c);
  EXPECT_EQ(difference(want, replay(session.kind, bytes).steps), "") << "one byte a read";
  // Each pair of neighbouring reads is joined in turn, with the other reads left as recorded.
  for (std::size_t i = 0; i + 1 < reads.size(); ++i) {
    Reads joined = reads;
    joined[i] += joined[i + 1];
    joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    ASSERT_EQ(difference(want, replay(session.kind, joined).steps), "")
        << "reads " << i << " and " << i + 1 << " joined";
  }
}

INSTANTIATE_TEST_SUITE_P(
    RecordedSessions, ReceiveReplay,
    ::testing::Values(
        Session{"trade.txt",
                Kind::Trade,
                {{"state(3,1)", 1},
                 {"11102(3,1)", 1},
                 {"orderReply(0,0):OrderInfo", 6},
                 {"11103(0,0):PositionResult", 2},
                 {"11104(0,0):Summary", 2}}},
        Session{"query.txt",
                Kind::Query,
                {{"startPoll", 1},
                 {"positionReply(0,0)", 1},
                 {"summaryReply(0,0):Summary", 1},
                 {"orderListReply(0,0)", 2},
                 {"orderListReply(0,2):OrdersPage", 1}}},
        Session{"market_hash.txt", Kind::Market, {{"11109(0,0):ContractList", 1}, {"11108(0,0):QuoteMessage", 3}}},
        Session{"market_caret.txt", Kind::Market, {{"11109(0,0):ContractList", 1}, {"11108(0,0):QuoteMessage", 3}}},
        Session{"depth.txt", Kind::Depth, {{"11056(0,0):DepthBook", 22}}}),
    [](const auto& param) {
      // The test name is the file name up to its first dot, e.g. "market_hash".
      std::string name = param.param.file;
      return name.substr(0, name.find('.'));
    });
