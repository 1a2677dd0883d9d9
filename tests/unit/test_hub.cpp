/*
 * Checks Hub, which runs message handlers on the GUI thread, here the test thread pumping a
 * PlainLoopDispatcher. A send on the GUI thread calls its handler directly and returns the
 * handler's int; a send from another thread blocks until the GUI thread has dispatched it. post
 * keeps its own copy of the payload and is queued in order. A tap sees every message first, and a
 * fallback takes messages that have no handler. Timers, close, waitDispatching and the hub's
 * lifetime against the loop are covered as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/eventually.h"

using namespace velmora::platform;
using namespace std::chrono_literals;
using velmora::testing::eventually;

namespace {

struct Record {
  std::string text;
  int value = 0;
};

// The test thread is the GUI thread; run() dispatches until quit().
struct HubFixture : ::testing::Test {
  // Members are built in declaration order, so the loop exists before the hub that is built from
  // it.
  PlainLoopDispatcher loop;
  Hub hub{loop};
};

}  // namespace

// Six threads send 200 quotes each while the test thread runs the loop. Every reply must equal
// that sender's value * 2 + 1, which shows each blocked sender gets its own handler result.
TEST_F(HubFixture, BlockingSendsFromManyThreadsRunOnTheGuiThreadWithResults) {
  std::thread::id gui = std::this_thread::get_id();
  std::atomic<int> wrongThread{0};
  hub.on(Msg::Quote, [&](const Message& m) {
    if (std::this_thread::get_id() != gui) ++wrongThread;
    const Record* r = m.payload<Record>();
    // payload<Record> gives null when the message carries another type; -1 then marks a wrong
    // result.
    return r ? r->value * 2 + static_cast<int>(m.wparam()) : -1;
  });

  constexpr int kThreads = 6;
  constexpr int kSends = 200;
  std::atomic<int> wrongResults{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kSends; ++i) {
        Record r{"q", t * 1000 + i};
        if (hub.send(Msg::Quote, r, 1) != r.value * 2 + 1) ++wrongResults;
      }
      // Only the thread whose increment reaches kThreads calls quit, after every send has
      // returned, so run() ends once all work is done.
      if (++finished == kThreads) loop.quit();
    });
  }
  loop.run();
  for (auto& w : workers) w.join();
  EXPECT_EQ(wrongThread, 0);
  EXPECT_EQ(wrongResults, 0);
}

TEST_F(HubFixture, PayloadOfAnotherTypeIsNotHandedOut) {
  int seen = 0;
  hub.on(Msg::OrderTicket, [&](const Message& m) {
    // 7 only when asking for the wrong type gives null and asking for the carried std::string does
    // not.
    seen = (m.payload<Record>() == nullptr && m.payload<std::string>() != nullptr) ? 7 : -1;
    return 0;
  });
  hub.send(Msg::OrderTicket, std::string("ticket"));
  EXPECT_EQ(seen, 7);
}

TEST_F(HubFixture, SendOnTheGuiThreadRunsDirectlyEvenFromInsideAHandler) {
  hub.on(Msg::ConnectionState, [&](const Message& m) { return static_cast<int>(m.wparam() + m.lparam()); });
  // The nested send runs at once on the same thread: 3 + 4 = 7, plus 1 gives 8.
  hub.on(Msg::OutdatedClient, [&](const Message&) { return hub.send(Msg::ConnectionState, 3, 4) + 1; });
  EXPECT_EQ(hub.send(Msg::OutdatedClient), 8);
  // With no handler and no fallback, send returns 0.
  EXPECT_EQ(hub.send(Msg::SetCursor), 0);  // no handler
}

TEST_F(HubFixture, FallbackSeesMessagesWithoutAHandler) {
  std::vector<int> seen;
  hub.setFallback([&](const Message& m) {
    seen.push_back(toInt(m.id()));
    return 5;
  });
  hub.on(Msg::Quote, [](const Message&) { return 1; });
  EXPECT_EQ(hub.send(Msg::Quote), 1);
  EXPECT_EQ(hub.send(Msg::ContractList), 5);
  // Only the message without a handler reached the fallback; the handled Quote did not.
  EXPECT_EQ(seen, std::vector<int>{11109});
}

TEST_F(HubFixture, TapSeesEveryMessageBeforeItsHandler) {
  std::vector<std::string> order;
  hub.setTap([&](const Message& m) {
    order.push_back("tap " + std::to_string(toInt(m.id())));
    return 0;
  });
  hub.on(Msg::Quote, [&](const Message&) {
    order.push_back("handler");
    return 3;
  });
  EXPECT_EQ(hub.send(Msg::Quote), 3);
  hub.send(Msg::SetCursor);
  // The tap runs before the handler, and also for a message no handler takes; its own 0 does not
  // replace the handler's 3.
  EXPECT_EQ(order, (std::vector<std::string>{"tap 11108", "handler", "tap 11045"}));
}

TEST_F(HubFixture, PostKeepsItsOwnCopyAndRunsInOrder) {
  std::vector<std::string> seen;
  hub.on(Msg::CustomerList, [&](const Message& m) {
    seen.push_back(m.payload<std::string>() ? *m.payload<std::string>() : "?");
    return 0;
  });
  {
    std::string a = "first";
    // Changing a after the post does not change what the handler sees, because the post kept its
    // own copy.
    hub.post(Msg::CustomerList, a);
    a = "changed";
  }
  hub.post(Msg::CustomerList, std::string("second"));
  // waitDispatching pumps the loop until the predicate holds or the timeout passes.
  hub.waitDispatching([&] { return seen.size() == 2; }, 1s);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HubFixture, TimersTickOnTheGuiThreadUntilKilled) {
  std::atomic<int> ticks{0};
  std::thread::id gui = std::this_thread::get_id();
  bool wrongThread = false;
  hub.setTimer(1, 5ms, [&] {
    wrongThread |= std::this_thread::get_id() != gui;
    // A timer may kill itself from its own callback.
    if (++ticks == 3) hub.killTimer(1);
  });
  hub.waitDispatching([&] { return ticks >= 3; }, 2s);
  // The extra 30 ms of dispatching shows that no tick arrives after the kill.
  hub.waitDispatching([] { return false; }, 30ms);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(wrongThread);
}

TEST_F(HubFixture, ShutdownWaitKeepsDispatchingSoBlockedSendersFinish) {
  std::atomic<bool> stop{false};
  std::atomic<int> entered{0};
  std::atomic<int> delivered{0};
  hub.on(Msg::Quote, [&](const Message&) {
    ++delivered;
    return 0;
  });
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        ++entered;
        // With no one dispatching, each reader stays inside this send.
        hub.send(Msg::Quote);
      }
    });
  }
  // Nobody dispatches yet: every reader is now blocked in its send.
  ASSERT_TRUE(eventually([&] { return entered == 3; }));
  std::atomic<int> joined{0};
  std::thread shutdown([&] {
    stop = true;
    // These joins end only because the GUI thread keeps serving sends, which lets each reader
    // return and see stop; a plain blocking wait would deadlock.
    for (auto& r : readers) r.join();
    joined = 1;
  });
  // The GUI thread waits for the shutdown thread but keeps serving sends.
  EXPECT_TRUE(hub.waitDispatching([&] { return joined == 1; }, 5s));
  shutdown.join();
  // Each of the three blocked sends was delivered, so at least 3 deliveries.
  EXPECT_GE(delivered, 3);
}

TEST_F(HubFixture, CloseReleasesSendersThatNoGuiThreadWillServe) {
  std::atomic<int> ran{0};
  hub.on(Msg::Quote, [&](const Message&) { return ++ran; });
  std::atomic<int> result{-1};
  std::thread worker([&] { result = hub.send(Msg::Quote); });
  // Nobody dispatches; the worker stays blocked until the hub closes.
  ASSERT_FALSE(eventually([&] { return result != -1; }, 50ms));
  hub.close();
  worker.join();
  // close makes the blocked send return 0 without running its handler.
  EXPECT_EQ(result, 0);
  // The abandoned call never runs, even if the loop dispatches later.
  loop.processEventsUntil(std::chrono::steady_clock::now() + 20ms);
  EXPECT_EQ(ran, 0);
  // After close, even a send from the GUI thread returns 0 without calling its handler.
  EXPECT_EQ(hub.send(Msg::Quote), 0);
}

TEST(HubLifetime, QueuedWorkOutlivingTheHubDoesNothing) {
  PlainLoopDispatcher loop;
  int handled = 0;
  auto payload = std::make_shared<std::string>("late");
  std::weak_ptr<std::string> watch = payload;
  {
    Hub hub(loop);
    hub.on(Msg::Quote, [&](const Message&) { return ++handled; });
    // the same post with the hub alive runs its handler: the loop does run queued work
    hub.post(Msg::Quote, std::string("early"));
    loop.processEventsUntil(std::chrono::steady_clock::now() + 10ms);
    ASSERT_EQ(handled, 1);
    // The payload is moved into the post, so the queued message holds the only reference to it.
    hub.post(Msg::Quote, std::move(payload));
  }
  loop.processEventsUntil(std::chrono::steady_clock::now() + 10ms);
  EXPECT_EQ(handled, 1);         // no handler ran for the hub that is gone
  // Destroying the hub released the queued message along with the record it carried.
  EXPECT_TRUE(watch.expired());  // and the record it carried was freed
}

TEST(Messages, ButtonBarTableMatchesTheRegisteredNumbers) {
  const int expected[13] = {11059, 11062, 11063, 11064, 11065, 11066, 11067, 11068, 11069, 11071, 11072, 11073, 11074};
  // kButtonBarMessages holds 13 entries, each checked against its registered number in order.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(toInt(kButtonBarMessages[i]), expected[i]) << i;
}
