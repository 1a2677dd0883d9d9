#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/hub.h"
#include "tests/support/counting_dispatcher.h"
#include "tests/support/eventually.h"

using namespace velmora::platform;
using namespace std::chrono_literals;
using velmora::testing::CountingDispatcher;
using velmora::testing::eventually;

namespace {

struct Record {
  std::string text;
  int value = 0;
};

// The test thread is the GUI thread; quotes (11108) are handed over per frame.
struct HubFrames : ::testing::Test {
  CountingDispatcher loop;
  Hub hub{loop};
  std::vector<std::string> seen;  // GUI thread only

  HubFrames() {
    hub.handPerFrame(Msg::Quote);
    hub.on(Msg::Quote, [this](const Message& m) {
      const Record* r = m.payload<Record>();
      seen.push_back(r ? r->text + std::to_string(r->value) : "?");
      return 0;
    });
  }

  // From a worker, without the GUI thread dispatching meanwhile: a sender
  // that waited for its handlers would never return.
  void handOver(int first, int count) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (int i = first; i < first + count; ++i) hub.send(Msg::Quote, Record{"q", i});
      done = true;
    });
    bool returned = eventually([&] { return done.load(); }, 5s);
    if (!returned) hub.waitDispatching([&] { return done.load(); }, 60s);
    worker.join();
    EXPECT_TRUE(returned);
  }
};

TEST_F(HubFrames, ABurstWakesTheGuiThreadOnceAndTheNextFrameTakesWhatFollows) {
  std::vector<std::size_t> atFrameEnd;
  hub.setFrameEnd([&] { atFrameEnd.push_back(seen.size()); });

  // The sends returned with nobody dispatching: no sender waits for a quote.
  handOver(0, 500);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(loop.wakeUps, 1);
  ASSERT_TRUE(hub.waitDispatching([&] { return seen.size() == 500; }, 2s));
  EXPECT_EQ(atFrameEnd, std::vector<std::size_t>{500});

  // While quotes flow the frame timer collects them: no further wake-up.
  handOver(500, 100);
  ASSERT_TRUE(hub.waitDispatching([&] { return seen.size() == 600; }, 2s));
  EXPECT_EQ(loop.wakeUps, 1);
  EXPECT_EQ(atFrameEnd, (std::vector<std::size_t>{500, 600}));
  for (int i = 0; i < 600; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], "q" + std::to_string(i));

  // Quiet again: the timer stops and the next quote wakes the GUI thread itself.
  hub.waitDispatching([] { return false; }, 3 * Hub::kFrame);
  handOver(600, 1);
  EXPECT_EQ(loop.wakeUps, 2);
  EXPECT_TRUE(hub.waitDispatching([&] { return seen.size() == 601; }, 2s));
}

TEST_F(HubFrames, BlockingSendsAndPostsKeepTheirPlaceAmongHandedOverQuotes) {
  hub.on(Msg::ContractList, [&](const Message& m) {
    seen.push_back("list");
    return static_cast<int>(m.wparam()) * 2;
  });
  hub.on(Msg::CustomerList, [&](const Message& m) {
    seen.push_back(m.payload<std::string>() ? *m.payload<std::string>() : "?");
    return 0;
  });
  std::atomic<int> result{-1};
  std::thread worker([&] {
    hub.send(Msg::Quote, Record{"q", 1});
    hub.post(Msg::CustomerList, std::string("posted"));
    hub.send(Msg::Quote, Record{"q", 2});
    result = hub.send(Msg::ContractList, 21);  // blocks until its handler ran
    hub.send(Msg::Quote, Record{"q", 3});
  });
  ASSERT_TRUE(hub.waitDispatching([&] { return seen.size() == 5; }, 2s));
  worker.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"q1", "posted", "q2", "list", "q3"}));
  EXPECT_EQ(result, 42);

  // The GUI thread's own send still runs its handler at once.
  hub.send(Msg::Quote, Record{"gui", 0});
  EXPECT_EQ(seen.back(), "gui0");
}

TEST_F(HubFrames, AFloodHoldsItsSenderBackAtTheBoundUntilTheGuiThreadTakesTheQueue) {
  constexpr int kTotal = static_cast<int>(Hub::kBatchBound) + 5;
  std::atomic<int> handed{0};
  std::thread flood([&] {
    for (int i = 0; i < kTotal; ++i) {
      hub.send(Msg::Quote, Record{"q", i});
      ++handed;
    }
  });
  ASSERT_TRUE(eventually([&] { return handed == static_cast<int>(Hub::kBatchBound); }));
  EXPECT_FALSE(eventually([&] { return handed > static_cast<int>(Hub::kBatchBound); }, 50ms));
  ASSERT_TRUE(hub.waitDispatching([&] { return seen.size() == static_cast<std::size_t>(kTotal); }, 5s));
  flood.join();
  EXPECT_EQ(seen.back(), "q" + std::to_string(kTotal - 1));
}

TEST_F(HubFrames, CloseReleasesAHeldBackSenderAndDropsWhatWaits) {
  std::atomic<bool> done{false};
  std::thread flood([&] {
    for (std::size_t i = 0; i <= Hub::kBatchBound; ++i) hub.send(Msg::Quote, Record{"q", static_cast<int>(i)});
    done = true;
  });
  ASSERT_FALSE(eventually([&] { return done.load(); }, 50ms));
  hub.close();
  flood.join();
  hub.waitDispatching([] { return false; }, 20ms);
  EXPECT_TRUE(seen.empty());
}

}  // namespace

// A payload pointing into its sender's memory (a reader's quote batch) would
// dangle as a copy: its sender waits for the handler even on a handed-over kind.
struct Borrowed {
  static constexpr bool kBorrowsSendersMemory = true;
  const int* value = nullptr;
};

TEST_F(HubFrames, ABorrowingPayloadIsHandledWhileItsSenderWaits) {
  int handled = 0;
  hub.on(Msg::Quote, [&](const Message& m) {
    const Borrowed* b = m.payload<Borrowed>();
    handled = b ? *b->value : -1;
    return 7;
  });
  std::atomic<bool> done{false};
  int result = 0;
  std::thread worker([&] {
    int value = 42;
    result = hub.send(Msg::Quote, Borrowed{&value});
    value = -2;  // the reader moves on to its next cycle
    done = true;
  });
  EXPECT_TRUE(hub.waitDispatching([&] { return done.load(); }, 10s));
  worker.join();
  EXPECT_EQ(result, 7);
  EXPECT_EQ(handled, 42);
}
