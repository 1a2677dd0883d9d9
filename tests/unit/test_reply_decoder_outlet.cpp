/*
 * Tests how DecoderOutlet turns decoded gateway records into hub messages and changes to shared
 * state. The Hub sits on a PlainLoopDispatcher, and tests add handlers with hub.on for particular
 * ids. Any message without a handler reaches the fallback, which writes "id:wparam,lparam" plus
 * the code, cid or item count of its payload into seen. ReplySlots holds the message number each
 * kind of reply is sent under. RecordingEffects runs the real DecoderEffectsBase over states, desk
 * and flags, and counts forced logouts and poll starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "client/gateway/decoders/decoder_effects_base.h"
#include "client/gateway/decoders/decoder_outlet.h"
#include "client/gateway/decoders/query_decoder.h"
#include "client/gateway/decoders/trade_decoder.h"
#include "client/gateway/desk_busy_state.h"
#include "client/gateway/reply_slots.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"

using namespace velmora::gateway;
using velmora::desk::DeskBusyState;
using velmora::desk::DeskState;
using velmora::desk::ReplySlots;
using velmora::platform::Hub;
using velmora::platform::Message;
using velmora::platform::Msg;
using velmora::platform::PlainLoopDispatcher;
using velmora::platform::toInt;

namespace {

// The real shared-state effects, plus a connection side that records what
// it was asked to do.
struct RecordingEffects : DecoderEffectsBase {
  RecordingEffects(ConnectionStates& states, DeskBusyState& desk, StartupPollFlags& flags)
      : DecoderEffectsBase(states, desk, &flags) {}
  // The roles that stopForForcedLogout reports as stopped: trade and query only.
  std::vector<StatusRole> existing{kRoleTrade, kRoleQuery};
  int logouts = 0;
  int polls = 0;
  std::vector<StatusRole> stopForForcedLogout() override {
    ++logouts;
    return existing;
  }
  void startStartupPoll() override { ++polls; }
};

// The test thread is the GUI thread; every delivery is recorded as
// "number:wparam,lparam" plus a word about its record.
struct DecoderOutletDelivery : ::testing::Test {
  PlainLoopDispatcher loop;
  Hub hub{loop};
  ReplySlots slots;
  ConnectionStates states;
  DeskBusyState desk;
  StartupPollFlags flags;
  // Members are built in declaration order, so effects and outlet are constructed after the
  // objects passed to them.
  RecordingEffects effects{states, desk, flags};
  DecoderOutlet outlet{hub, slots, effects};
  std::vector<std::string> seen;

  void SetUp() override {
    hub.setFallback([this](const Message& m) {
      std::string text =
          std::to_string(toInt(m.id())) + ":" + std::to_string(m.wparam()) + "," + std::to_string(m.lparam());
      if (const auto* p = m.payload<PositionResult>()) text += " " + p->code;
      if (const auto* o = m.payload<OrderInfo>()) text += " " + o->cid;
      if (const auto* page = m.payload<SubmittedOrdersPage>()) text += " items=" + std::to_string(page->items.size());
      seen.push_back(text);
      return 0;
    });
  }
};

}  // namespace

// The slot is read each time a message is sent, not when the record is decoded. After the first
// report, the handler switches orderReplyMessage to CancelOrderReply's number, so the second
// report reaches the fallback as 11093.
TEST_F(DecoderOutletDelivery, SlotsAreReadWhenEachDeliveryIsSent) {
  // The handler of the first order report moves the slot; the second report follows it.
  hub.on(Msg::NewOrderReply, [&](const Message& m) {
    seen.push_back("11092 " + m.payload<OrderInfo>()->cid);
    slots.orderReplyMessage = toInt(Msg::CancelOrderReply);
    return 0;
  });
  outlet.apply(decodeTradeMessage("OrderInfo@#cid:1#@OrderInfo@#cid:2#@", kLoggedIn));
  EXPECT_EQ(seen, (std::vector<std::string>{"11092 1", "11093:0,0 2"}));
}

TEST_F(DecoderOutletDelivery, ASlotHoldingZeroHasNoReceiver) {
  // execReplyMessage starts at zero, so the record is decoded but sent nowhere. Once the slot is
  // set to 11113, the same record reaches the fallback.
  outlet.apply(decodeQueryMessage("ExecOrdersResult@[20160504 10:00:01#CL#2#45.00]#@", kLoggedIn));
  EXPECT_TRUE(seen.empty());
  slots.execReplyMessage = 11113;  // were it ever given one
  outlet.apply(decodeQueryMessage("ExecOrdersResult@[20160504 10:00:01#CL#2#45.00]#@", kLoggedIn));
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(DecoderOutletDelivery, PositionReplyEndsTheDeskCommandAfterTheEndMark) {
  // The handler sees the desk still in QueryPositions for each row and for the end mark, which has
  // no payload. After apply, the desk is Idle and flags.positions is set.
  ASSERT_TRUE(desk.take(DeskState::QueryPositions, false));
  hub.on(Msg::PositionReply, [&](const Message& m) {
    seen.push_back(m.payload<PositionResult>() ? m.payload<PositionResult>()->code : "end");
    EXPECT_EQ(desk.state(), DeskState::QueryPositions);  // still busy while rows arrive
    return 0;
  });
  outlet.apply(decodeQueryMessage("PositionResult@[CL|原油|x#BUY#1#2#1#USD][GC|黄金|x#BUY#1#2#1#USD]#@", kLoggedIn));
  EXPECT_EQ(seen, (std::vector<std::string>{"CL", "GC", "end"}));
  EXPECT_EQ(desk.state(), DeskState::Idle);
  EXPECT_TRUE(flags.positions);
}

TEST_F(DecoderOutletDelivery, OrderListTravelsAsOnePageWithItsCount) {
  // The whole list travels as one message whose lparam is the item count: 2 for [a][b] and 0 for
  // the empty list. Each delivery also sets flags.orders.
  slots.orderListReplyMessage = toInt(Msg::CancellableOrdersReply);
  outlet.apply(decodeQueryMessage("SubmittedOrdersResult@[a][b]#@", kLoggedIn));
  outlet.apply(decodeQueryMessage("SubmittedOrdersResult@#@", kLoggedIn));
  EXPECT_EQ(seen, (std::vector<std::string>{"11096:0,2 items=2", "11096:0,0"}));
  EXPECT_TRUE(flags.orders);
}

TEST_F(DecoderOutletDelivery, QueryLoginTakesInitialisingAndStartsThePoll) {
  ASSERT_TRUE(desk.take(DeskState::QueryFunds, false));
  flags.summary = true;
  // A login result while the desk is busy with QueryFunds moves the desk to Initialising and
  // clears flags.summary. It also marks the query connection logged in, starts the poll once, and
  // sends one 11102 message with wparam 4 and lparam 1.
  outlet.apply(decodeQueryMessage("loginresult@status:1#name:u#@", states.query));
  EXPECT_EQ(desk.state(), DeskState::Initialising);
  EXPECT_FALSE(flags.summary);
  EXPECT_EQ(states.query, kLoggedIn);
  EXPECT_EQ(effects.polls, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"11102:4,1"});
  outlet.apply(decodeQueryMessage("loginresult@status:1#name:u#@", states.query));
  EXPECT_EQ(effects.polls, 1);  // already logged in
}

TEST_F(DecoderOutletDelivery, ForcedLogoutMarksAndReportsEachStoppedConnection) {
  states.trade = kLoggedIn;
  states.query = kLoggedIn;
  states.proxyTrade = kLoggedIn;
  // stopForForcedLogout names trade and query, so each is marked kForcedOut and reported by an
  // 11102 message with lparam 2, wparam 3 first and then 4.
  outlet.apply(decodeTradeMessage("SameLogin#@", states.trade));
  EXPECT_EQ(effects.logouts, 1);
  EXPECT_EQ(states.trade, kForcedOut);
  EXPECT_EQ(states.query, kForcedOut);
  EXPECT_EQ(states.proxyTrade, kLoggedIn);  // this account has no third connection
  EXPECT_EQ(seen, (std::vector<std::string>{"11102:3,2", "11102:4,2"}));
}

TEST_F(DecoderOutletDelivery, RecordsFromAReaderThreadReachTheGuiInDecodeOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 50; ++i) texts.push_back("OrderInfo@#cid:" + std::to_string(i) + "#@");
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (const auto& t : texts) outlet.apply(decodeTradeMessage(t, kLoggedIn));
    done = true;
  });
  // apply runs on the reader thread. waitDispatching runs the hub's loop on this thread until done
  // turns true, giving up after 10 seconds, and the 50 reports must arrive in decode order.
  ASSERT_TRUE(hub.waitDispatching([&] { return done.load(); }, std::chrono::seconds(10)));
  reader.join();
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], "11092:0,0 " + std::to_string(i));
}
