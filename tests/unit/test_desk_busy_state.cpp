/*
 * Checks DeskBusyState, which lets the desk run one operation at a time. take claims a state and
 * refuses while another is held, optionally showing the holder's busy text through an IMessageBox;
 * taking Idle always succeeds. While the desk is busy, countTick counts timer ticks and reports
 * the held state on the sixth. resetTicks, or a new take, starts the count again. The text tables
 * and ReplySlots' start values are checked as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/gateway/desk_busy_state.h"
#include "client/gateway/reply_slots.h"

using velmora::desk::busyText;
using velmora::desk::DeskBusyState;
using velmora::desk::DeskState;
using velmora::desk::timeoutText;

namespace {

// Stores every shown text under a mutex, because takes from several threads may show messages at
// once.
struct RecordingBox : velmora::shell::IMessageBox {
  std::mutex mutex;
  std::vector<std::string> shown;
  void showMessage(const std::string& text) override {
    std::lock_guard lock(mutex);
    shown.push_back(text);
  }
};

}  // namespace

TEST(DeskBusyState, ASecondCommandIsRefusedWithTheBusyText) {
  RecordingBox box;
  DeskBusyState desk(&box);
  // The second argument selects whether a refusal shows the holder's busy text.
  EXPECT_TRUE(desk.take(DeskState::QueryPositions, true));
  EXPECT_FALSE(desk.take(DeskState::QueryPositions, true));
  EXPECT_FALSE(desk.take(DeskState::Cancel, false));  // refused silently
  EXPECT_FALSE(desk.isIdle(true));
  // Both texts name the held state: one comes from the refused take with true, the other from
  // isIdle(true) while busy; the silent Cancel adds none.
  EXPECT_EQ(box.shown, (std::vector<std::string>{"正在查询“持仓”！", "正在查询“持仓”！"}));
  EXPECT_EQ(desk.state(), DeskState::QueryPositions);
  EXPECT_TRUE(desk.take(DeskState::Idle, true));  // ending always works
  // Taking Idle while already idle succeeds and shows nothing, so the box still holds two texts.
  EXPECT_TRUE(desk.take(DeskState::Idle, true));  // also when idle, and shows nothing
  EXPECT_TRUE(desk.isIdle(true));
  EXPECT_EQ(box.shown.size(), 2u);
}

TEST(DeskBusyState, TimesOutOnTheSixthTickWithoutAReset) {
  DeskBusyState desk;
  // While idle a tick is not counted and the count stays at 0.
  EXPECT_FALSE(desk.countTick());  // idle: nothing counts
  EXPECT_EQ(desk.ticks(), 0);
  ASSERT_TRUE(desk.take(DeskState::QueryAllOrders, false));
  for (int tick = 1; tick <= 5; ++tick) EXPECT_FALSE(desk.countTick()) << tick;
  // Ticks one to five return false; the sixth returns the held state, here QueryAllOrders, for the
  // caller to time out.
  EXPECT_EQ(desk.countTick(), DeskState::QueryAllOrders);
}

TEST(DeskBusyState, PagesThatKeepComingNeverTimeOut) {
  DeskBusyState desk;
  ASSERT_TRUE(desk.take(DeskState::QueryHistory, false));
  for (int page = 0; page < 20; ++page) {
    EXPECT_FALSE(desk.countTick());
    EXPECT_FALSE(desk.countTick());
    // Resetting every second tick keeps the count below six, so even forty ticks leave the state
    // held.
    desk.resetTicks();  // a page every two ticks
  }
  EXPECT_EQ(desk.state(), DeskState::QueryHistory);
  // Taking a new state also starts the count again.
  ASSERT_TRUE(desk.take(DeskState::Idle, false));
  // Going through Idle into Initialising restarts the count at 0.
  ASSERT_TRUE(desk.take(DeskState::Initialising, false));
  EXPECT_EQ(desk.ticks(), 0);
}

// Idle and Initialising have no timeout text, because neither is an operation that can time out.
TEST(DeskBusyState, TextsOfEveryState) {
  struct Case {
    DeskState state;
    std::string busy;
    std::string timeout;
  } cases[] = {
      {DeskState::Idle, "空闲！", ""},
      {DeskState::QueryPositions, "正在查询“持仓”！", "查询“持仓”超时！"},
      {DeskState::QueryAllOrders, "正在查询“全部”！", "查询“全部”超时！"},
      {DeskState::QueryCancellable, "正在查询“可撤”！", "查询“可撤”超时！"},
      {DeskState::Cancel, "正在进行“撤单”！", "“撤单”超时！"},
      {DeskState::CancelAll, "正在进行“全部撤单”！", "“全部撤单”超时！"},
      {DeskState::QueryFunds, "正在查询“资金现况”！", "查询“资金现况”超时！"},
      {DeskState::QueryHistory, "正在查询“交易历史”！", "查询“交易历史”超时！"},
      {DeskState::Initialising, "数据正在初始化...", ""},
      {DeskState::QueryExecutions, "正在查询“成交明细”！", "查询“成交明细”超时！"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(busyText(c.state), c.busy);
    EXPECT_EQ(timeoutText(c.state), c.timeout);
  }
}

// Eight threads race for CancelAll and nobody releases it, so exactly one take can succeed.
// resetTicks and isIdle run alongside take to exercise them under contention.
TEST(DeskBusyState, OnlyOneOfManyThreadsGetsTheDesk) {
  DeskBusyState desk;
  std::atomic<int> won{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      if (desk.take(DeskState::CancelAll, false)) ++won;
      desk.resetTicks();
      desk.isIdle(false);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(won, 1);
}

TEST(ReplySlots, StartValues) {
  velmora::desk::ReplySlots slots;
  EXPECT_EQ(slots.orderReplyMessage, 11092);
  // Unlike the other slots, execReplyMessage starts at 0.
  EXPECT_EQ(slots.execReplyMessage, 0);
  EXPECT_EQ(slots.orderListReplyMessage, 11095);
  EXPECT_EQ(slots.positionReplyMessage, 11076);
  EXPECT_EQ(slots.summaryReplyMessage, 11077);
}
