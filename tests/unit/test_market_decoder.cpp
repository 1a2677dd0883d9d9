#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/gateway/decoders/market_decoder.h"

using namespace velmora::gateway;
using velmora::market::ContractList;
using velmora::market::ContractListEntry;
using velmora::market::kLastChanged;
using velmora::market::kVolumeMoved;
using velmora::market::Quote;
using velmora::market::QuoteMessage;
using velmora::platform::Msg;

namespace {

constexpr const char* kStamp = "20160504 10:00:01";
const std::string kList = "[contractlist|CL|原油-NYMEX 原油期货][CLM6|原油1606|30|X][CLN6|原油1607|20]@";

struct MarketDecoderCycle : ::testing::Test {
  MarketDecoder decoder{7};

  DecoderSteps cycle(std::vector<std::string> texts) {
    std::vector<StampedText> messages;
    for (const auto& t : texts) messages.push_back({kStamp, t});
    return decoder.decodeCycle(messages);
  }
  void SetUp() override { ASSERT_EQ(cycle({kList}).size(), 1u); }
};

std::vector<Msg> messages(const DecoderSteps& steps) {
  std::vector<Msg> out;
  for (const auto& s : steps) out.push_back(std::get<Delivery>(s).message);
  return out;
}

// The cycle's one quote batch.
const velmora::market::QuoteBatch& batchOf(const DecoderSteps& steps) {
  const velmora::market::QuoteBatch* found = nullptr;
  for (const auto& s : steps) {
    if (const auto* batch = std::get_if<velmora::market::QuoteBatch>(&std::get<Delivery>(s).payload)) {
      EXPECT_EQ(found, nullptr) << "a second quote batch";
      found = batch;
    }
  }
  if (found == nullptr) throw std::out_of_range("no quote batch");
  return *found;
}

// The i-th quote message of the cycle's batch.
const QuoteMessage& quoteAt(const DecoderSteps& steps, std::size_t i) {
  const auto& batch = batchOf(steps);
  if (i >= batch.size()) throw std::out_of_range("quote message");
  return batch[i];
}

}  // namespace

TEST_F(MarketDecoderCycle, ContractListGivesHeaderAndEveryContract) {
  MarketDecoder fresh(3);
  std::vector<StampedText> in{{kStamp, kList}};
  auto steps = fresh.decodeCycle(in);
  ASSERT_EQ(messages(steps), std::vector<Msg>{Msg::ContractList});
  const auto& list = std::get<ContractList>(std::get<Delivery>(steps[0]).payload);
  EXPECT_EQ(list.header.marketCode, "CL");
  EXPECT_EQ(list.header.boardName, "原油");
  EXPECT_EQ(list.header.boardNote, "NYMEX 原油期货");
  ASSERT_EQ(list.contracts.size(), 2u);
  EXPECT_EQ(list.contracts.at("CLM6"), (ContractListEntry{"CLM6", "原油1606", 30, "X"}));
  EXPECT_EQ(list.contracts.at("CLN6"), (ContractListEntry{"CLN6", "原油1607", 20, "NULL"}));  // three pieces
  EXPECT_EQ(fresh.quote("CLN6")->name, "原油1607");
  EXPECT_EQ(fresh.quote("CLN6")->last, "");
}

TEST_F(MarketDecoderCycle, ContractListRulesForOddItems) {
  // A header without a dash keeps the board texts; short items are skipped;
  // a later list adds to and overwrites the map and resets every quote.
  cycle({"[CLM6][lP=45.12]@"});
  auto steps = cycle({"[contractlist|CL2|no dash][contractlist][CLQ6|原油1608|10||e][CLM6|新名|40][bad|item]"});
  const auto& list = std::get<ContractList>(std::get<Delivery>(steps.at(0)).payload);
  EXPECT_EQ(list.header.marketCode, "CL2");
  EXPECT_EQ(list.header.boardName, "原油");
  EXPECT_EQ(list.contracts.size(), 3u);
  EXPECT_EQ(list.contracts.at("CLQ6").extra, "");
  EXPECT_EQ(list.contracts.at("CLM6"), (ContractListEntry{"CLM6", "新名", 40, "NULL"}));
  EXPECT_EQ(decoder.quote("CLM6")->last, "");
  EXPECT_EQ(decoder.quote("CLM6")->name, "新名");
  EXPECT_FALSE(cycle({"[contractlist|X|a-b]"}).empty());  // map not empty: sent again
  MarketDecoder empty(1);
  std::vector<StampedText> headerOnly{{kStamp, "[contractlist|CL|原油-x]"}};
  EXPECT_TRUE(empty.decodeCycle(headerOnly).empty());  // nothing listed yet: nothing sent
}

TEST_F(MarketDecoderCycle, LastPriceRaisesHighAndIsAnnouncedInTheSameCycle) {
  auto steps = cycle({"[CLM6][lP=45.12]@"});
  ASSERT_EQ(messages(steps), std::vector<Msg>{Msg::Quote});
  const QuoteMessage& m = quoteAt(steps, 0);
  EXPECT_EQ(m.connectionId, 7);
  EXPECT_EQ(m.stale, 0);
  EXPECT_EQ(m.latest.last, "45.12");
  EXPECT_EQ(m.latest.high, "45.12");  // empty high reads 0, below last
  EXPECT_EQ(m.latest.low, "");        // empty low reads 0, not above last
  EXPECT_EQ(m.latest.changeFlags, kLastChanged);
  EXPECT_EQ(m.latest.stamp, kStamp);
  EXPECT_EQ(m.latest.code, "CLM6");
  EXPECT_EQ(m.latest.name, "原油1606");
  ASSERT_EQ(m.ticks.size(), 1u);
  EXPECT_EQ(m.ticks[0].last, "45.12");
  EXPECT_TRUE(cycle({}).empty());  // announced once
  EXPECT_EQ(decoder.quote("CLM6")->pending, 0);
}

TEST_F(MarketDecoderCycle, VolumeGrowthIsTheCurrentHand) {
  struct Step {
    std::string volume;
    std::string hand;
    bool moved;
  } steps[] = {{"100", "0", false},   // no earlier volume
               {"130", "30", true},   // grew
               {"130", "0", false},   // did not grow
               {"120", "0", false},   // shrank
               {"-5", "0", false},    // below zero: volume emptied
               {"130", "0", false},   // from empty (0)
               {"abc", "0", false}};  // reads 0
  for (const auto& s : steps) {
    auto out = cycle({"[CLM6][volume=" + s.volume + "]@"});
    const Quote& q = quoteAt(out, 0).latest;
    EXPECT_EQ(q.currentHand, s.hand) << s.volume;
    EXPECT_EQ((q.changeFlags & kVolumeMoved) != 0, s.moved) << s.volume;
  }
  EXPECT_EQ(decoder.quote("CLM6")->volume, "abc");
}

TEST(MarketPushItems, KeyRulesAndChange) {
  struct Case {
    std::string item;
    std::string Quote::*field;
    std::string expected;
  } cases[] = {
      {"bS=5", &Quote::bidVolume, "5"},
      {"bS=-1", &Quote::bidVolume, ""},
      {"bP=45.1", &Quote::bidPrice, "45.1"},
      {"bP=0", &Quote::bidPrice, ""},
      {"aS=0", &Quote::askVolume, "0"},
      {"aP=-2", &Quote::askPrice, ""},
      {"highPrice=46", &Quote::high, "46"},
      {"highPrice=0", &Quote::high, ""},
      {"lowPrice=44", &Quote::low, "44"},
      {"lowPrice=", &Quote::low, ""},
      {"openPrice=0", &Quote::open, "0"},
      {"openPrice=", &Quote::open, ""},
      {"openPrice=-1", &Quote::open, ""},
      {"closePrice=45", &Quote::prevClose, "45"},
      {"startTime=06:00", &Quote::startTime, "06:00"},
      {"stopTime=", &Quote::stopTime, ""},
      {"lP=", &Quote::last, ""},
      // a second "=" makes the item not plain: the key is taken out wherever it is
      {"lP=1=2", &Quote::last, "1=2"},
      {"openPrice=5=", &Quote::open, "5="},
      {"stopTime=16:00", &Quote::stopTime, "16:00"},
      {"aS=3", &Quote::askVolume, "3"},
      {"lowPrice=44", &Quote::low, "44"},
  };
  for (const auto& c : cases) {
    Quote q;
    q.last = "1";
    q.high = "x";
    q.low = "x";
    q.open = "x";
    q.prevClose = "x";
    q.bidPrice = q.bidVolume = q.askPrice = q.askVolume = q.startTime = q.stopTime = "x";
    applyPushItem(q, c.item);
    EXPECT_EQ(q.*c.field, c.expected) << c.item;
  }

  Quote q;
  applyPushItem(q, "closePrice=45");
  EXPECT_EQ(q.change, "");  // no last yet
  applyPushItem(q, "lP=45.12");
  EXPECT_EQ(q.change, "0.120000");
  EXPECT_EQ(q.changePercent, "0.266667");
  applyPushItem(q, "closePrice=0");
  EXPECT_EQ(q.change, "45.120000");
  EXPECT_EQ(q.changePercent, "");  // previous close reads 0
  q.changeFlags = 0;
  applyPushItem(q, "lP=45.12");
  EXPECT_EQ(q.changeFlags, 0);  // same last
  applyPushItem(q, "lP=44");
  EXPECT_EQ(q.low, "");  // low raised only from a value above last
  applyPushItem(q, "lowPrice=44.5");
  applyPushItem(q, "lP=44");
  EXPECT_EQ(q.low, "44");
  EXPECT_EQ(q.high, "45.12");
  applyPushItem(q, "unknown=1");  // no key: nothing but the change figures
  EXPECT_EQ(q.last, "44");
}

TEST_F(MarketDecoderCycle, OneBatchPerCycleWithAMessagePerChangedContract) {
  auto steps = cycle({"[CLN6][lP=50]@[CLM6][lP=45]@[unknown][lP=1]@[CLM6]@", "[CLN6][bP=49.9]@[CLN6][lP=51]@"});
  ASSERT_EQ(messages(steps), std::vector<Msg>{Msg::Quote});
  ASSERT_EQ(batchOf(steps).size(), 2u);
  const QuoteMessage& first = quoteAt(steps, 0);  // in first-push order
  EXPECT_EQ(first.latest.code, "CLN6");
  EXPECT_EQ(first.latest.last, "51");
  EXPECT_EQ(first.latest.bidPrice, "49.9");
  ASSERT_EQ(first.ticks.size(), 2u);  // the bid change carried no flag
  EXPECT_EQ(first.ticks[0].last, "50");
  EXPECT_EQ(first.ticks[1].last, "51");
  EXPECT_EQ(quoteAt(steps, 1).latest.code, "CLM6");
  EXPECT_EQ(quoteAt(steps, 1).ticks.size(), 1u);
}

// Issue 25 item 3: a quote message whose last item moved nothing still says
// what moved in its cycle; the next cycle starts from nothing.
TEST_F(MarketDecoderCycle, TheMessageCarriesWhatMovedOverTheCycle) {
  cycle({"[CLN6][lP=50]@[CLN6][volume=100]@"});
  auto steps = cycle({"[CLN6][lP=51]@[CLN6][volume=130]@[CLN6][bP=50.9]@"});
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(quoteAt(steps, 0).latest.changeFlags, kLastChanged | kVolumeMoved);
  EXPECT_EQ(quoteAt(cycle({"[CLN6][bP=50.8]@"}), 0).latest.changeFlags, 0);
  EXPECT_EQ(quoteAt(cycle({"[CLN6][bP=50.7]@[CLN6][lP=52]@[CLN6][aS=3]@"}), 0).latest.changeFlags, kLastChanged);
}

TEST_F(MarketDecoderCycle, StatusTextsAndContractListsKeepMessageOrder) {
  auto steps = cycle({"[CLM6][lP=45]@", "loginresult@status:-2#@", kList, "[CLN6][lP=50]@"});
  // the list reset CLM6's quote, so only CLN6 is announced
  ASSERT_EQ(messages(steps), (std::vector<Msg>{Msg::OutdatedClient, Msg::ContractList, Msg::Quote}));
  EXPECT_EQ(batchOf(steps).size(), 1u);
  EXPECT_EQ(quoteAt(steps, 0).latest.code, "CLN6");
  // a status text and a push in one message: the push still counts
  EXPECT_EQ(messages(cycle({"loginresult@status:-1#@[CLM6][lP=1]@"})), (std::vector<Msg>{Msg::Quote}));
}

TEST_F(MarketDecoderCycle, AnOutageResendsEveryQuoteStaleOnce) {
  cycle({"[CLM6][lP=45]@"});
  auto down = decoder.connectionDown();
  ASSERT_EQ(messages(down), std::vector<Msg>{Msg::Quote});
  ASSERT_EQ(batchOf(down).size(), 2u);
  EXPECT_EQ(quoteAt(down, 0).stale, 1);
  EXPECT_EQ(quoteAt(down, 0).latest.last, "45");
  EXPECT_TRUE(quoteAt(down, 0).ticks.empty());  // the last cycle's tick went with it
  EXPECT_EQ(quoteAt(down, 1).latest.code, "CLN6");
  EXPECT_TRUE(decoder.connectionDown().empty());
  EXPECT_EQ(quoteAt(cycle({"[CLM6][lP=46]@"}), 0).stale, 1);  // still stale until the re-login
  EXPECT_EQ(quoteAt(cycle({"loginresult@status:1#name:u#@", "[CLM6][lP=47]@"}), 0).stale, 0);
  EXPECT_EQ(batchOf(decoder.connectionDown()).size(), 2u);  // a new outage
}

// Every tick is the whole quote at its change and the message carries the
// latest value of every field: checked against the push rules applied one
// item at a time, with items that take each way of finding the key.
TEST_F(MarketDecoderCycle, TicksAndTheLatestQuoteMatchTheRulesAppliedItemByItem) {
  const std::vector<std::string> items = {
      "closePrice=45", "lP=45.5",    "bS=3",         "volume=100",      "volume=130",
      "lP=46",         "aP=46.1",    "highPrice=47", "lP=47.5",         "lowPrice=44",
      "volume=1=2",    "xlP=44.25",  "openPrice=45", "startTime=06:00", "stopTime=" + std::string(300, 's'),
      "closePrice=0",  "volume=200", "bP=",          "lP=44",           "closePrice=43"};
  cycle({"[CLM6][lP=40]@"});
  Quote expected = *decoder.quote("CLM6");
  std::vector<Quote> expectedTicks;
  std::string text;
  std::int32_t cycleFlags = 0;
  for (const auto& item : items) {
    text += "[CLM6][" + item + "]@";
    expected.stamp = kStamp;
    expected.pending = 1;
    expected.changeFlags = 0;
    applyPushItem(expected, item);
    cycleFlags |= expected.changeFlags;
    if (expected.changeFlags != 0) expectedTicks.push_back(expected);
  }
  // The message says what moved over the whole cycle.
  expected.changeFlags = cycleFlags;
  auto steps = cycle({text});
  ASSERT_EQ(steps.size(), 1u);
  const QuoteMessage& m = quoteAt(steps, 0);
  EXPECT_EQ(m.latest, expected);
  ASSERT_EQ(m.ticks.size(), expectedTicks.size());
  for (std::size_t i = 0; i < expectedTicks.size(); ++i) EXPECT_EQ(m.ticks[i], expectedTicks[i]) << i;
  EXPECT_TRUE(quoteAt(cycle({"[CLM6][bS=1]@"}), 0).ticks.empty());  // the next cycle starts without ticks
}

// The ticks of a cycle are kept together until the next call; a message
// copied out of the batch keeps its own.
TEST_F(MarketDecoderCycle, ACopiedMessageKeepsItsTicksAfterLaterCycles) {
  auto steps = cycle({"[CLM6][lP=45.1]@[CLN6][lP=50]@[CLM6][lP=45.2]@"});
  const QuoteMessage copy = quoteAt(steps, 0);
  for (int i = 0; i < 3; ++i)
    cycle({"[CLM6][lP=4" + std::to_string(i) + "]@[CLN6][volume=1" + std::to_string(i) + "]@"});
  ASSERT_EQ(copy.ticks.size(), 2u);
  EXPECT_EQ(copy.ticks[0].last, "45.1");
  EXPECT_EQ(copy.ticks[1].last, "45.2");
  EXPECT_EQ(copy.ticks[1].code, "CLM6");
  EXPECT_EQ(copy.latest.last, "45.2");
}

TEST(MarketDecoderMoves, AMovedDecodersLastBatchStillReadsItsTicks) {
  MarketDecoder decoder(1);
  std::vector<StampedText> list{{kStamp, kList}};
  decoder.decodeCycle(list);
  std::vector<StampedText> pushes{{kStamp, "[CLM6][lP=45.1]@[CLM6][lP=45.2]@"}};
  const DecoderSteps steps = decoder.decodeCycle(pushes);
  MarketDecoder moved = std::move(decoder);
  const QuoteMessage& m = quoteAt(steps, 0);
  ASSERT_EQ(m.ticks.size(), 2u);
  EXPECT_EQ(m.ticks[1].last, "45.2");
  EXPECT_EQ(moved.quote("CLM6"), &m.latest);
}
