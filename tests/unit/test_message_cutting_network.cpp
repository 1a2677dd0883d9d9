/*
 * Tests CNetwork against a ScriptedPeer on the loopback address, covering how incoming bytes are
 * cut into queued messages, how text is converted between GBK and UTF-8 in each direction, how
 * login replies set the login state, how the lost-connection hook behaves, and how market pushes
 * fold under a backlog bound. Each test starts the network on the peer's port, waits for the
 * connection, and pushes raw bytes with peer.send. Bytes are received on an IO thread, so the
 * tests poll with eventually before they read state. takeQueue hands over and empties the queue,
 * so each message is seen once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/foundation/server_clock_offset.h"
#include "client/gateway/network.h"
#include "tests/support/eventually.h"
#include "tests/support/scripted_peer.h"

using velmora::gateway::CNetwork;
using velmora::gateway::ReceivedMessage;
using velmora::platform::tcp::ClientState;
using velmora::testing::eventually;
using velmora::testing::ScriptedPeer;

namespace {

// Keeps calling takeQueue until at least count messages are gathered, and may return more than
// count. Each call empties the queue, so results must pile up in all and not be re-read. The
// result of eventually is discarded: on a timeout fewer messages come back, and the caller's
// EXPECT reports it.
std::vector<ReceivedMessage> takeAtLeast(CNetwork& network, std::size_t count) {
  std::vector<ReceivedMessage> all;
  eventually([&] {
    for (auto& m : network.takeQueue()) all.push_back(std::move(m));
    return all.size() >= count;
  });
  return all;
}

std::vector<std::string> texts(const std::vector<ReceivedMessage>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.text);
  return out;
}

// "yyyymmdd HH:MM:SS" of this century.
bool isStamp(const std::string& text) {
  // Each 'd' accepts any digit and every other character must match exactly, so a stamp is 17
  // characters and starts with "20". "20260305 23:30:10" passes, and "2026-03-05 23:30" fails on
  // length.
  const std::string shape = "20dddddd dd:dd:dd";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    bool ok = shape[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

}  // namespace

TEST(NetworkReceive, QueuesCutMessagesAsUtf8WithTheArrivalStamp) {
  ScriptedPeer peer;
  CNetwork network;
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(1));

  peer.send(0, "^^5~~hel");
  // The 8 bytes are the whole partial frame: the "^^5~~" header plus 3 of the 5 payload bytes. The
  // next line shows that nothing is queued until the payload is complete.
  ASSERT_TRUE(eventually([&] { return network.bufferedBytes() == 8; }));
  EXPECT_TRUE(network.takeQueue().empty());
  // GBK "你好" in a frame, then a reply whose bytes are not all GBK.
  peer.send(0, "lo^^4~~\xC4\xE3\xBA\xC3Quote@\xFF\xFF#@");
  // A single read completes "hello", carries a whole 4-byte frame, and ends with an unframed reply
  // closed by "#@", which makes three messages in all.
  auto messages = takeAtLeast(network, 3);
  // Each byte that is not GBK becomes one U+FFFD, so two \xFF bytes give two replacement
  // characters.
  EXPECT_EQ(texts(messages), (std::vector<std::string>{"hello", "你好", "Quote@\uFFFD\uFFFD#@"}));
  for (const auto& m : messages) EXPECT_TRUE(isStamp(m.stamp)) << m.stamp;
  EXPECT_EQ(messages[1].stamp, messages[2].stamp);  // one read, one stamp
  EXPECT_TRUE(network.takeQueue().empty());
  // After the last "#@" no leftover bytes stay buffered for the next read.
  EXPECT_EQ(network.bufferedBytes(), 0u);
}

// The first part has no closing "#@" and stays buffered. Waiting for bufferedBytes > 0 makes sure
// the two sends arrive as separate reads, so the reply really is split.
TEST(NetworkReceive, ReplySplitByTcpIsQueuedWhole) {
  ScriptedPeer peer;
  CNetwork network;
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(1));
  peer.send(0, "OrderInfo@oid:1#code:CL#");
  ASSERT_TRUE(eventually([&] { return network.bufferedBytes() > 0; }));
  peer.send(0, "status:2#@OrderInfo@oid:2#@");
  // The finished reply goes on by itself; the next one is cut from the read.
  EXPECT_EQ(texts(takeAtLeast(network, 2)),
            (std::vector<std::string>{"OrderInfo@oid:1#code:CL#status:2#@", "OrderInfo@oid:2#@"}));
}

TEST(NetworkReceive, LoginRepliesSetTheLoginState) {
  ScriptedPeer peer;
  CNetwork network;
  // Before any connection the login state is -1.
  EXPECT_EQ(network.loginState(), -1);
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(1));

  const std::string accepted = "loginresult@status:1#mark:M1#nikename:\xD5\xC5\xC8\xFD#@";
  peer.send(0, accepted);
  ASSERT_TRUE(eventually([&] { return network.loginState() == 1; }));
  EXPECT_EQ(network.lastLoginReply(), "loginresult@status:1#mark:M1#nikename:张三#@");

  // Resetting to -1 makes the next change visible. The expected 0 then shows that a status of -1
  // maps to 0.
  network.setLoginState(-1);
  peer.send(0, "loginresult@status:-1#@");
  ASSERT_TRUE(eventually([&] { return network.loginState() == 0; }));
  // The rejected reply leaves lastLoginReply holding the accepted one.
  EXPECT_EQ(network.lastLoginReply(), "loginresult@status:1#mark:M1#nikename:张三#@");
  EXPECT_EQ(takeAtLeast(network, 2).size(), 2u);  // both are queued for the reader too
}

TEST(NetworkSend, SendsGbkBytesOnlyWhenConnected) {
  ScriptedPeer peer;
  CNetwork network;
  // send refuses while no connection exists.
  EXPECT_FALSE(network.send("queryposition@"));
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  // start returned true, so send succeeds at once without waiting for the peer to accept. The
  // Chinese text goes out as GBK bytes, as the check of received(0) shows.
  EXPECT_TRUE(network.send("neworder@黄金|1|"));
  EXPECT_FALSE(network.send("neworder@\U0001F600|"));  // no GBK form: refused, nothing sent
  EXPECT_TRUE(network.sendBytes("querysummary@"));
  // Waiting for the last send means the earlier bytes have arrived too, because they share one
  // stream.
  ASSERT_TRUE(peer.waitForReceived(0, "querysummary@"));
  EXPECT_EQ(peer.received(0), "neworder@\xBB\xC6\xBD\xF0|1|querysummary@");
}

TEST(NetworkLost, HookRunsOnTheIoThreadForCloseAndError) {
  // Runs the same checks for an orderly close and for an abortive reset by the peer.
  for (bool abortive : {false, true}) {
    SCOPED_TRACE(abortive ? "reset" : "close");
    ScriptedPeer peer;
    CNetwork network;
    // The hook runs on another thread, so the counters are atomics.
    std::atomic<int> calls{0};
    std::atomic<bool> onCaller{false};
    auto caller = std::this_thread::get_id();
    network.setLostHook([&] {
      onCaller = std::this_thread::get_id() == caller;
      ++calls;
    });
    ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
    ASSERT_TRUE(peer.waitForConnections(1));
    if (abortive) {
      peer.reset(0);
    } else {
      peer.close(0);
    }
    // Exactly one call is expected. The hook must not run on the test's own thread, and the client
    // must end up in kStopped.
    ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
    EXPECT_FALSE(onCaller.load());
    EXPECT_EQ(network.clientState(), ClientState::kStopped);
  }
}

TEST(NetworkLost, LocalStopDoesNotCallTheHook) {
  ScriptedPeer peer;
  CNetwork network;
  std::atomic<int> calls{0};
  network.setLostHook([&] { ++calls; });
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  network.stop();
  // Waiting for kStopped and for the peer to see the close gives a late hook call time to happen
  // before calls is checked.
  EXPECT_TRUE(network.client().waitForState(ClientState::kStopped, std::chrono::seconds(10)));
  EXPECT_TRUE(peer.waitForClientClose(0));
  EXPECT_EQ(calls.load(), 0);
}

TEST(NetworkLost, DestroyingWhileTheHookRunsWaitsForIt) {
  ScriptedPeer peer;
  auto network = std::make_unique<CNetwork>();
  std::atomic<bool> entered{false};
  std::atomic<int> restarted{-1};
  // The raw pointer is captured by value because network.reset() clears the unique_ptr while the
  // hook is still running.
  CNetwork* raw = network.get();
  network->setLostHook([&, raw] {
    entered = true;
    // Still inside the event while the owner destroys the connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    restarted = raw->start("127.0.0.1", peer.port(), true) ? 1 : 0;
  });
  ASSERT_TRUE(network->start("127.0.0.1", peer.port(), false));
  peer.close(0);
  ASSERT_TRUE(eventually([&] { return entered.load(); }));
  // Destroying the network waits for the running hook. The start made inside the hook must fail,
  // and the peer must never see a second connection.
  network.reset();
  EXPECT_EQ(restarted.load(), 0);  // shut down: no new connection
  EXPECT_EQ(peer.connectionCount(), 1u);
}

namespace {

// The length is the payload's byte count, not its character count. For example, frame("abc") gives
// "^^3~~abc".
std::string frame(const std::string& payload) {
  return "^^" + std::to_string(payload.size()) + "~~" + payload;
}

}  // namespace

TEST(NetworkBacklog, MarketPushesFoldPastTheBoundAndOtherMessagesKeepTheirPlace) {
  ScriptedPeer peer;
  CNetwork network;
  network.setBacklogBound(40);  // two pushes of 25 bytes pass it
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(1));
  std::string wire;
  for (int i = 1; i <= 6; ++i)
    wire += frame("[CL][lP=4" + std::to_string(i) + ".0]@[CL][bS=" + std::to_string(i) + "]@");
  wire += frame("loginresult@status:-2#@");
  wire += frame("[CL][lP=47.0]@") + frame("[CL][lP=48.0]@[GC][aS=1]@");
  peer.send(0, wire);
  // Polling shedItems rather than the queue waits until folding has happened, so the queue can
  // then be taken in one go.
  ASSERT_TRUE(eventually([&] { return network.shedItems() == 7; }));
  EXPECT_GT(network.lastFoldAt(), 0);
  EXPECT_EQ(texts(network.takeQueue()),
            (std::vector<std::string>{"[CL][lP=41.0]@[CL][bS=1]@", "[CL][lP=42.0]@[CL][bS=2]@",
                                      // pushes 3 to 6 folded, ahead of the status that followed
                                      // them; the lowest last price of the span goes too, for the low
                                      "[CL][lP=43.0]@[CL][lP=46.0]@[CL][bS=6]@", "loginresult@status:-2#@",
                                      "[CL][lP=47.0]@[CL][lP=48.0]@[GC][aS=1]@"}));
  // takeQueue leaves nothing queued.
  EXPECT_EQ(network.queuedCount(), 0u);

  // Taken: the queue starts afresh below the bound.
  peer.send(0, frame("[CL][lP=49.0]@"));
  // Once the queue has been taken, a single push under the bound passes through unchanged.
  EXPECT_EQ(texts(takeAtLeast(network, 1)), std::vector<std::string>{"[CL][lP=49.0]@"});
}

TEST(NetworkBacklog, WithoutABoundNothingIsFoldedOrLost) {
  // Trade and query connections: every reply arrives, in order, however far
  // behind their reader is.
  ScriptedPeer peer;
  CNetwork network;
  // No setBacklogBound call is made here.
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(1));
  std::string wire;
  std::vector<std::string> sent;
  for (int i = 0; i < 20000; ++i) {
    sent.push_back("OrderInfo@cid:" + std::to_string(i) + "#st:Filled#@");
    wire += sent.back();
    if (i % 7 == 0) wire += frame("[CL][lP=4" + std::to_string(i) + "]@");
  }
  peer.send(0, wire);
  std::vector<std::string> replies;
  ASSERT_TRUE(eventually([&] {
    for (const auto& m : network.takeQueue()) {
      // Splitting each message at "#@" recovers the individual replies, whether they arrive one
      // per message or several per message.
      for (std::size_t pos = 0, hit; (hit = m.text.find("#@", pos)) != std::string::npos; pos = hit + 2) {
        replies.push_back(m.text.substr(pos, hit + 2 - pos));
      }
    }
    return replies.size() >= sent.size();
  }));
  EXPECT_EQ(replies, sent);
  // Without a bound no push is shed either.
  EXPECT_EQ(network.shedItems(), 0u);
}

TEST(NetworkReceive, ANewConnectionStartsAFreshStream) {
  // A frame cut off by the lost connection must not swallow the first bytes
  // of the next one (there: the re-login reply).
  ScriptedPeer peer;
  CNetwork network;
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(1));
  // This frame claims 100 payload bytes but delivers only 16.
  peer.send(0, "^^100~~[CL][lP=4");
  ASSERT_TRUE(eventually([&] { return network.bufferedBytes() > 0; }));
  peer.close(0);
  // Waiting for kStopped keeps the new start from racing the old connection's shutdown.
  ASSERT_TRUE(network.client().waitForState(ClientState::kStopped, std::chrono::seconds(10)));
  ASSERT_TRUE(network.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(2));
  peer.send(1, frame("loginresult@status:1#name:demo#@"));
  EXPECT_EQ(texts(takeAtLeast(network, 1)), std::vector<std::string>{"loginresult@status:1#name:demo#@"});
  // The reply was parsed from the start of the new stream, so it also set the login state.
  EXPECT_EQ(network.loginState(), 1);
}
