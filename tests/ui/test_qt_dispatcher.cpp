/*
 * Checks the Qt dispatcher behind the hub. A blocking send from a worker thread runs its handler
 * on the GUI thread and returns the handler's result, and quotes handed over per frame keep their
 * order and are followed by a frame-end call. Timers tick on the GUI thread and can be stopped
 * from any thread. Posted tasks run while events are processed. Each test builds its own
 * dispatcher on the test's thread, which is the GUI thread.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/ui/ui_support.h"

using namespace velmora::platform;
using namespace std::chrono_literals;
using velmora::testing::processUntil;

namespace {

TEST(QtDispatcher, SendsFromWorkersRunOnTheGuiThreadWhileItWaitsDispatching) {
  QtDispatcher dispatcher;
  Hub hub(dispatcher);
  QThread* gui = QThread::currentThread();
  std::atomic<int> offThread{0};
  hub.on(Msg::Quote, [&](const Message& m) {
    if (QThread::currentThread() != gui) ++offThread;
    // Returns the parameter plus one, so every sender can check it got its own answer back.
    return static_cast<int>(m.wparam()) + 1;
  });
  // From the GUI thread itself: runs directly, no deadlock.
  EXPECT_TRUE(dispatcher.isGuiThread());
  // A send from the GUI thread runs straight through: 41 in, 42 out.
  EXPECT_EQ(hub.send(Msg::Quote, 41), 42);

  std::atomic<int> wrong{0};
  std::atomic<int> done{0};
  std::vector<std::jthread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      EXPECT_FALSE(dispatcher.isGuiThread());
      for (int i = 0; i < 100; ++i) {
        // Each worker sends 100 distinct values and counts replies that are not value plus one;
        // for example, worker 2 sending 2005 must get 2006.
        if (hub.send(Msg::Quote, t * 1000 + i) != t * 1000 + i + 1) ++wrong;
      }
      ++done;
    });
  }
  // The workers' sends block until the GUI thread runs them, so this runs dispatching while it
  // waits for all four, for at most 20 s.
  EXPECT_TRUE(hub.waitDispatching([&] { return done == 4; }, 20s));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(offThread, 0);
}

TEST(QtDispatcher, HandedOverQuotesReachTheGuiThreadInOrderFrameByFrame) {
  QtDispatcher dispatcher;
  Hub hub(dispatcher);
  // Quotes from this point are handed to the GUI thread in batches per frame instead of each
  // blocking.
  hub.handPerFrame(Msg::Quote);
  QThread* gui = QThread::currentThread();
  std::vector<int> seen;
  int offThread = 0;
  std::vector<std::size_t> atFrameEnd;
  hub.on(Msg::Quote, [&](const Message& m) {
    if (QThread::currentThread() != gui) ++offThread;
    seen.push_back(static_cast<int>(m.wparam()));
    return 0;
  });
  // Runs after each frame's quotes and records how many quotes had arrived by then.
  hub.setFrameEnd([&] { atFrameEnd.push_back(seen.size()); });
  // Bursts with pauses between them, as a reader's cycles come.
  std::jthread worker([&] {
    for (int burst = 0; burst < 20; ++burst) {
      // 20 bursts of 50 produce the values 0 to 999 in send order.
      for (int i = 0; i < 50; ++i) hub.send(Msg::Quote, burst * 50 + i);
      std::this_thread::sleep_for(3ms);
    }
  });
  ASSERT_TRUE(processUntil([&] { return seen.size() == 1000; }));
  EXPECT_EQ(offThread, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
  // Each frame ends after its quotes.
  ASSERT_FALSE(atFrameEnd.empty());
  EXPECT_EQ(atFrameEnd.back(), 1000u);
  // Frame-end counts never decrease, and the last one comes after all 1000 quotes.
  EXPECT_TRUE(std::is_sorted(atFrameEnd.begin(), atFrameEnd.end()));
}

TEST(QtDispatcher, TimersTickOnTheGuiThreadAndStopFromAnyThread) {
  QtDispatcher dispatcher;
  std::atomic<int> ticks{0};
  std::atomic<int> offThread{0};
  QThread* gui = QThread::currentThread();
  // The timer is started from a short-lived thread, yet its ticks must still run on the GUI
  // thread.
  std::thread([&] {
    dispatcher.startTimer(7, 5ms, [&] {
      if (QThread::currentThread() != gui) ++offThread;
      ++ticks;
    });
  }).join();
  ASSERT_TRUE(processUntil([&] { return ticks >= 3; }));
  std::thread([&] { dispatcher.stopTimer(7); }).join();
  processUntil([] { return false; }, 50);  // the stop is queued
  // Any tick after this point would mean the stop did not hold.
  int stoppedAt = ticks;
  processUntil([] { return false; }, 60);
  EXPECT_EQ(ticks, stoppedAt);
  EXPECT_EQ(offThread, 0);

  // A tick that stops its own timer.
  int selfStopping = 0;
  // The timer stops itself from inside its own tick, so exactly one tick may run.
  dispatcher.startTimer(8, 1ms, [&] {
    ++selfStopping;
    dispatcher.stopTimer(8);
  });
  processUntil([] { return false; }, 50);
  EXPECT_EQ(selfStopping, 1);
}

TEST(QtDispatcher, ProcessEventsUntilRunsPostedTasksAndReturnsAtTheDeadline) {
  QtDispatcher dispatcher;
  int ran = 0;
  dispatcher.post([&] { ++ran; });
  // The posted task must have run once the event processing returns.
  dispatcher.processEventsUntil(QtDispatcher::Clock::now() + 1s);
  EXPECT_EQ(ran, 1);
  // Nothing queued: the wait ends by itself.
  dispatcher.processEventsUntil(QtDispatcher::Clock::now() + 20ms);
  dispatcher.processEventsUntil(QtDispatcher::Clock::now() - 1ms);
  // Tasks queued after the dispatcher has gone are dropped.
  auto later = std::make_unique<QtDispatcher>();
  int dropped = 0;
  later->post([&] { ++dropped; });
  // The dispatcher is destroyed with a task still queued; that task must not run, even while
  // events keep being pumped.
  later.reset();
  processUntil([] { return false; }, 20);
  EXPECT_EQ(dropped, 0);
}

}  // namespace
