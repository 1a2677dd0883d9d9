/*
 * Checks that QuoteBacklog, which folds queued market pushes into one text and counts the items it
 * drops, changes nothing the screen shows. A folded text decoded by MarketDecoder must leave every
 * quote as decoding the pushes themselves does. decoded loads the contract list in a first cycle
 * so the codes are known, then an optional baseline push, then the texts in a later-stamped cycle.
 * folded feeds each text to one backlog and takes the result back. Status replies and contract
 * lists must never count as foldable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gateway/decoders/market_decoder.h"
#include "client/gateway/quote_backlog.h"

using namespace velmora::gateway;
using velmora::market::kLastChanged;
using velmora::market::kVolumeMoved;
using velmora::market::Quote;
using velmora::market::QuoteMessage;

namespace {

constexpr const char* kStamp = "20160504 10:00:01";
constexpr const char* kLaterStamp = "20160504 10:00:02";
const std::string kList = "[contractlist|CL|原油-NYMEX][CLN6|原油1607|20][CLQ6|原油1608|10]@";

// A push as the market servers send it: every field of one contract.
std::string push(const std::string& code, const std::string& last, int volume, const std::string& high) {
  // Each field is its own item: the code in one bracket pair, key=value in the next, ended by '@'.
  // A push is eight items.
  auto item = [&](const std::string& kv) { return "[" + code + "][" + kv + "]@"; };
  return item("lP=" + last) + item("bP=" + last) + item("aP=" + last) + item("bS=3") + item("aS=4") +
         item("volume=" + std::to_string(volume)) + item("highPrice=" + high) + item("lowPrice=40.00");
}

// Decodes the contract list, then `before` in one cycle and `texts` in the next.
MarketDecoder decoded(const std::vector<std::string>& texts, const std::string& before = {}) {
  MarketDecoder decoder(1);
  std::vector<StampedText> list{{kStamp, kList}};
  decoder.decodeCycle(list);
  if (!before.empty()) {
    std::vector<StampedText> first{{kStamp, before}};
    decoder.decodeCycle(first);
  }
  std::vector<StampedText> in;
  for (const auto& t : texts) in.push_back({kLaterStamp, t});
  decoder.decodeCycle(in);
  return decoder;
}

std::string folded(const std::vector<std::string>& texts, std::uint64_t* shed = nullptr) {
  QuoteBacklog backlog;
  for (const auto& t : texts) backlog.fold(kLaterStamp, t);
  std::string stamp;
  std::string text = backlog.take(stamp);
  EXPECT_EQ(stamp, kLaterStamp);
  EXPECT_TRUE(backlog.empty());
  // The dropped-item count can still be read after take.
  if (shed != nullptr) *shed = backlog.shedItems();
  return text;
}

// What the screen shows of a quote; the current hand and the change flags
// describe the step from the previous quote, which folding widens.
std::vector<std::string> shown(const Quote& q) {
  return {q.stamp, q.last, q.bidVolume, q.bidPrice, q.askVolume,     q.askPrice,  q.volume,  q.high,
          q.low,   q.open, q.prevClose, q.change,   q.changePercent, q.startTime, q.stopTime};
}

}  // namespace

TEST(QuoteBacklog, FoldedPushesLeaveEveryQuoteAsThePushesOneByOneDo) {
  // The cases cover repeated keys, a close or low price between last prices, and a later write of
  // another key. They also cover unknown items and codes, several keys in one item, and '#@'-ended
  // replies.
  struct Case {
    const char* name;
    std::vector<std::string> texts;
  } cases[] = {
      {"full pushes of two contracts",
       {push("CLN6", "45.10", 100, "45.10"), push("CLQ6", "46.00", 7, "46.00"), push("CLN6", "45.30", 130, "45.30"),
        push("CLN6", "45.20", 180, "45.30"), push("CLQ6", "45.90", 9, "46.00")}},
      {"single fields, one key several times",
       {"[CLN6][lP=45.10]@", "[CLN6][closePrice=44.00]@[CLN6][lP=45.50]@", "[CLN6][bS=9]@[CLN6][lP=45.40]@"}},
      {"a low item, then the last price dips below it and rises again",
       {"[CLN6][lowPrice=45.00]@[CLN6][lP=45.50]@", "[CLN6][lP=44.00]@", "[CLN6][lP=46.00]@"}},
      {"the last write of a field wins over an earlier one of another key",
       {"[CLN6][lP=47.00]@", "[CLN6][highPrice=46.00]@", "[CLN6][lP=45.00]@"}},
      {"items the decoder does not know, extra items, unknown codes",
       {"[CLN6][xyz]@[CLN6][lP=45.10][ignored]@[ZZZ][lP=1]@", "[CLN6][openPrice=44.5]@noise@[CLN6][xyz]@"}},
      {"an item holding several keys counts as its first",
       {"[CLN6][bS=5 lP=9]@", "[CLN6][lP=45.00]@", "[CLN6][bS=6]@"}},
      {"hash-ended replies", {"[CLN6][lP=45.10]@[CLN6][volume=5]@#@", "[CLN6][lP=45.20]@#@"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each text must pass the fold check before it is folded.
    for (const auto& t : c.texts) ASSERT_TRUE(QuoteBacklog::foldable(t));
    MarketDecoder oneByOne = decoded(c.texts);
    MarketDecoder afterFold = decoded({folded(c.texts)});
    for (const char* code : {"CLN6", "CLQ6"}) {
      SCOPED_TRACE(code);
      // CLQ6 is compared even in cases that never push it.
      EXPECT_EQ(shown(*afterFold.quote(code)), shown(*oneByOne.quote(code)));
    }
  }
}

TEST(QuoteBacklog, VolumeStaysTheLatestAndTheCurrentHandCoversTheFoldedSpan) {
  std::vector<std::string> pushes = {push("CLN6", "45.10", 130, "45.10"), push("CLN6", "45.20", 180, "45.20"),
                                     push("CLN6", "45.20", 260, "45.20")};
  std::uint64_t shed = 0;
  std::string text = folded(pushes, &shed);
  EXPECT_EQ(shed, 16u);  // two of the three pushes, eight items each
  const std::string before = push("CLN6", "45.00", 100, "45.00");
  // The baseline push, volume 100, is decoded one cycle before the folded text.
  MarketDecoder decoder = decoded({text}, before);
  const Quote& q = *decoder.quote("CLN6");
  // Volume is the latest pushed value, 260, not a sum.
  EXPECT_EQ(q.volume, "260");
  EXPECT_EQ(q.last, "45.20");

  // The one tick of the folded cycle carries the whole step.
  MarketDecoder again(1);
  std::vector<StampedText> list{{kStamp, kList}}, first{{kStamp, before}}, rest{{kLaterStamp, text}};
  again.decodeCycle(list);
  again.decodeCycle(first);
  auto steps = again.decodeCycle(rest);
  // The folded cycle yields one delivery holding one quote message.
  ASSERT_EQ(steps.size(), 1u);
  const auto& batch = std::get<velmora::market::QuoteBatch>(std::get<Delivery>(steps[0]).payload);
  ASSERT_EQ(batch.size(), 1u);
  const QuoteMessage& message = batch[0];
  int moved = 0;
  for (std::size_t i = 0; i < message.ticks.size(); ++i) {
    const Quote tick = message.ticks[i];
    if ((tick.changeFlags & kVolumeMoved) != 0) {
      ++moved;
      // The single volume-moving tick spans the whole fold: 260 minus the baseline 100 is 160, not
      // the last push's step of 80.
      EXPECT_EQ(tick.currentHand, "160");
    }
  }
  EXPECT_EQ(moved, 1);
  EXPECT_NE(message.ticks.front().changeFlags & kLastChanged, 0);
}

TEST(QuoteBacklog, StatusAndContractListsAreNeverFolded) {
  for (const char* text : {"loginresult@status:1#name:demo#@", "loginresult@status:-2#@",
                           "[CLN6][lP=1]@loginresult@status:-1#@", "[contractlist|CL|x][CLN6|a|1]@"}) {
    // A login status reply or a contract list is refused, even when a push item comes first.
    EXPECT_FALSE(QuoteBacklog::foldable(text)) << text;
  }
}
