#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/gateway/decoders/decoder_effects_base.h"
#include "client/gateway/decoders/decoder_outlet.h"
#include "client/gateway/decoders/market_decoder.h"
#include "client/gateway/decoders/quote_batch_pool.h"
#include "client/gateway/reply_slots.h"
#include "platform/hub.h"
#include "tests/support/counting_dispatcher.h"
#include "tests/support/eventually.h"

using namespace velmora::gateway;
using namespace std::chrono_literals;
using velmora::market::ContractList;
using velmora::market::QuoteBatch;
using velmora::market::QuoteMessage;
using velmora::platform::Hub;
using velmora::platform::Message;
using velmora::platform::Msg;
using velmora::testing::CountingDispatcher;
using velmora::testing::eventually;

namespace {

constexpr const char* kStamp = "20160504 10:00:01";
const std::string kList = "[contractlist|CL|原油-NYMEX 原油期货][CLM6|原油1606|30][CLN6|原油1607|20]@";

std::vector<StampedText> stamped(const std::vector<std::string>& texts) {
  std::vector<StampedText> out;
  for (const auto& t : texts) out.push_back({kStamp, t});
  return out;
}

// Cycle i moves both contracts' last price to i (CLN6 first in odd cycles).
std::vector<std::string> quoteCycle(int i) {
  std::string m = "[CLM6][lP=" + std::to_string(i) + "]@";
  std::string n = "[CLN6][lP=" + std::to_string(i) + "]@[CLN6][bP=" + std::to_string(i) + ".5]@";
  return i % 2 == 0 ? std::vector<std::string>{m + n} : std::vector<std::string>{n, m};
}

// A gateway market reader as the connection side runs it: the real decoder
// and outlet on a worker, the test thread is the GUI thread. Quotes (11108)
// are handed over per frame, as the programs wire them.
struct GatewayQuotes : ::testing::Test {
  CountingDispatcher loop;
  Hub hub{loop};
  velmora::desk::ReplySlots slots;
  ConnectionStates states;
  velmora::desk::DeskBusyState desk;
  struct Effects : DecoderEffectsBase {
    using DecoderEffectsBase::DecoderEffectsBase;
    std::vector<StatusRole> stopForForcedLogout() override { return {}; }
    void startStartupPoll() override {}
  } effects{states, desk, nullptr};
  DecoderOutlet outlet{hub, slots, effects};
  MarketDecoder decoder{3};

  std::vector<std::string> kinds;    // "list" or "quote", per handler call
  std::vector<QuoteMessage> quotes;  // every quote message, as handled

  GatewayQuotes() {
    hub.handPerFrame(Msg::Quote);
    hub.on(Msg::ContractList, [this](const Message& m) {
      kinds.push_back(m.payload<ContractList>() ? "list" : "?");
      return 0;
    });
    hub.on(Msg::Quote, [this](const Message& m) {
      const auto* batch = m.payload<QuoteBatch>();
      kinds.push_back(batch ? "quote" : "?");
      if (batch) {
        for (const QuoteMessage* q : batch->messages()) quotes.push_back(*q);
      }
      return 0;
    });
  }
};

TEST_F(GatewayQuotes, AReaderBurstWakesTheGuiThreadOnceAndKeepsItsOrder) {
  // What the handlers must see: the same decoder's batches, copied as made.
  MarketDecoder reference(3);
  std::vector<QuoteMessage> expected;
  auto decodeReference = [&](const DecoderSteps& steps) {
    for (const auto& step : steps) {
      const auto* d = std::get_if<Delivery>(&step);
      const auto* batch = d ? std::get_if<QuoteBatch>(&d->payload) : nullptr;
      if (batch == nullptr) continue;
      for (const QuoteMessage* q : batch->messages()) expected.push_back(*q);
    }
  };

  // One cycle with the list and a first quote: the list waits for its
  // handler, the quote follows it.
  std::atomic<bool> listed{false};
  std::thread lister([&] {
    outlet.apply(decoder.decodeCycle(stamped({kList, "[CLM6][lP=1]@"})));
    listed = true;
  });
  ASSERT_TRUE(hub.waitDispatching([&] { return listed.load(); }, 5s));
  lister.join();
  decodeReference(reference.decodeCycle(stamped({kList, "[CLM6][lP=1]@"})));

  // A burst of cycles and then the feed going down: none of it waits for
  // the GUI thread, which is asked to wake once.
  ASSERT_TRUE(hub.waitDispatching([&] { return kinds.size() == 2; }, 2s));
  hub.waitDispatching([] { return false; }, 3 * Hub::kFrame);  // the frame timer stops
  const int wakeUpsBefore = loop.wakeUps;
  constexpr int kCycles = 200;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 2; i < kCycles; ++i) outlet.apply(decoder.decodeCycle(stamped(quoteCycle(i))));
    outlet.apply(decoder.connectionDown());
    done = true;
  });
  const bool returned = eventually([&] { return done.load(); }, 5s);
  if (!returned) hub.waitDispatching([&] { return done.load(); }, 30s);
  reader.join();
  ASSERT_TRUE(returned) << "the reader waited for the GUI thread";
  EXPECT_EQ(loop.wakeUps, wakeUpsBefore + 1);
  EXPECT_EQ(kinds.size(), 2u);  // nothing handled while the GUI thread was away

  for (int i = 2; i < kCycles; ++i) decodeReference(reference.decodeCycle(stamped(quoteCycle(i))));
  decodeReference(reference.connectionDown());
  ASSERT_TRUE(hub.waitDispatching([&] { return quotes.size() == expected.size(); }, 5s));
  EXPECT_EQ(kinds.front(), "list");
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kCycles) + 1);  // list, first quote, one per cycle, stale
  EXPECT_EQ(quotes, expected);
  ASSERT_GE(quotes.size(), 2u);
  EXPECT_EQ(quotes.back().stale, 1);
  EXPECT_EQ(quotes[quotes.size() - 3].latest.last, std::to_string(kCycles - 1));
  EXPECT_EQ(loop.wakeUps, wakeUpsBefore + 1);
}

// The GUI thread reads every handed-over copy while the reader keeps
// decoding into the memory the copies were made from, and the pool lends
// the copies' storage out again. Under TSan a write to a copy being read
// shows as a race; here each copy must also read as one cycle's quotes.
TEST_F(GatewayQuotes, CopiesHoldStillWhileTheGuiThreadReadsThem) {
  std::atomic<bool> listed{false};
  std::thread lister([&] {
    outlet.apply(decoder.decodeCycle(stamped({kList})));
    listed = true;
  });
  ASSERT_TRUE(hub.waitDispatching([&] { return listed.load(); }, 5s));
  lister.join();

  std::vector<int> lastSeen;  // CLM6's, then CLN6's last price, per message
  bool torn = false;
  hub.on(Msg::Quote, [&](const Message& m) {
    const auto* batch = m.payload<QuoteBatch>();
    if (batch == nullptr) return 0;
    for (const QuoteMessage* q : batch->messages()) {
      const std::string last = q->latest.last;
      const std::string bid = q->latest.bidPrice;
      // Slow readers now and then, so the reader runs into the pool's bound.
      if (lastSeen.size() % 512 == 0) std::this_thread::sleep_for(2ms);
      const bool moved = q->latest.last != last || q->latest.bidPrice != bid;
      const bool mixed = q->latest.code == "CLN6" && bid != last + ".5";
      if (!torn && (moved || mixed)) ADD_FAILURE() << q->latest.code << " last " << last << " bid " << bid;
      torn |= moved || mixed;
      lastSeen.push_back(std::stoi(last));
    }
    return 0;
  });

  constexpr int kCycles = 6000;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 1; i <= kCycles; ++i) outlet.apply(decoder.decodeCycle(stamped(quoteCycle(i))));
    done = true;
  });
  EXPECT_TRUE(hub.waitDispatching([&] { return done.load() && lastSeen.size() == 2u * kCycles; }, 60s));
  reader.join();
  EXPECT_FALSE(torn);
  // Cycle by cycle, in order, nothing lost or repeated.
  ASSERT_EQ(lastSeen.size(), 2u * kCycles);
  for (std::size_t k = 0; k < lastSeen.size(); ++k) ASSERT_EQ(lastSeen[k], static_cast<int>(k / 2) + 1) << k;
}

// One cycle's batch of `n` messages with `ticks` ticks each, each
// contract's last price `price`.
struct Batch {
  std::vector<QuoteMessage> messages;
  std::vector<const QuoteMessage*> order;
  Batch(std::size_t n, const std::string& price, std::size_t ticks = 0) : messages(n) {
    for (std::size_t i = 0; i < n; ++i) {
      messages[i].latest.code = "CODE" + std::to_string(i);
      messages[i].latest.last = price;
      messages[i].latest.name = std::string(40, 'x');  // on the heap
      for (std::size_t t = 0; t < ticks; ++t) messages[i].ticks.push_back(messages[i].latest);
    }
    for (const auto& m : messages) order.push_back(&m);
  }
  QuoteBatch batch() const { return QuoteBatch(order); }
};

// Units: one per message and one per tick.
TEST(QuoteBatchPool, LendsUpToItsBoundAndReusesWhatComesBack) {
  QuoteBatchPool pool(12);
  Batch four(4, "1.5");
  Batch ticked(2, "2.5", 3);
  auto a = pool.copy(four.batch());
  auto b = pool.copy(ticked.batch());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, four.batch());
  EXPECT_EQ(*b, ticked.batch());
  EXPECT_EQ(pool.heldOut(), 12u);
  EXPECT_EQ(pool.copy(Batch(1, "3").batch()), nullptr);  // past the bound
  a.reset();
  EXPECT_EQ(pool.copy(Batch(1, "3", 4).batch()), nullptr);  // 5 units, 4 free
  EXPECT_EQ(pool.copy(Batch(13, "3").batch()), nullptr);    // never fits
  b.reset();

  // Copies outlive both the source and the pool's owner.
  auto pool2 = std::make_unique<QuoteBatchPool>(4);
  std::shared_ptr<const QuoteBatch> kept;
  {
    Batch source(2, "7");
    kept = pool2->copy(source.batch());
  }
  pool2.reset();
  EXPECT_EQ((*kept)[1].latest.last, "7");
  kept.reset();

  // Given back, the room is lent again: once it has grown to the feed, the
  // same batches need no more of it.
  EXPECT_EQ(pool.heldOut(), 0u);
  std::size_t room = 0;
  for (int round = 0; round < 20; ++round) {
    auto c = pool.copy(Batch(4, std::to_string(round)).batch());
    auto d = pool.copy(Batch(2, "9", 3 - round % 4).batch());
    ASSERT_TRUE(c && d);
    EXPECT_EQ((*c)[0].latest.last, std::to_string(round));
    EXPECT_EQ((*d)[1].ticks.size(), static_cast<std::size_t>(3 - round % 4));
    if (round == 0) room = pool.capacity();
  }
  EXPECT_EQ(pool.capacity(), room);
  EXPECT_EQ(pool.heldOut(), 0u);
}

}  // namespace
