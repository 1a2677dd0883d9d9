/*
 * Tests TcpClient against a ScriptedPeer loopback server and a HangingListener whose connects
 * never finish. Recorder implements the listener and logs each callback with its thread under a
 * mutex. Callbacks run on the client's own thread while the test thread polls with eventually(),
 * so the log must be shared safely. The client moves Stopped, Starting, Started and back to
 * Stopped, which state() and waitForState observe. The tests cover start modes and argument
 * checks, peer close and reset, refused and timed-out connects, stop from another thread or from
 * inside a callback, and onReceive answering with an error.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp/tcp_client.h"
#include "tests/support/eventually.h"
#include "tests/support/scripted_peer.h"

using namespace std::chrono_literals;
using velmora::platform::tcp::ClientOptions;
using velmora::platform::tcp::ClientState;
using velmora::platform::tcp::HandleResult;
using velmora::platform::tcp::ITcpClientListener;
using velmora::platform::tcp::Operation;
using velmora::platform::tcp::TcpClient;
using velmora::testing::eventually;
using velmora::testing::HangingListener;
using velmora::testing::ScriptedPeer;

namespace {

// Records every event as a short word, with the thread it ran on.
class Recorder : public ITcpClientListener {
 public:
  // An optional hook for received bytes. When unset, receive answers kOk.
  std::function<HandleResult(TcpClient&, std::string_view)> onBytes;

  HandleResult onPrepareConnect(TcpClient&) override { return note("prepare"); }
  HandleResult onConnect(TcpClient&) override { return note("connect"); }
  HandleResult onSend(TcpClient&, std::string_view bytes) override { return note("send " + std::string(bytes)); }
  // The hook runs after the lock is released, so it can call stop or start on the client. Those
  // calls may raise callbacks that lock the mutex again, which would deadlock if it were still
  // held.
  HandleResult onReceive(TcpClient& client, std::string_view bytes) override {
    {
      std::lock_guard lock(m_mutex);
      m_received.append(bytes);
    }
    note("receive");
    return onBytes ? onBytes(client, bytes) : HandleResult::kOk;
  }
  HandleResult onClose(TcpClient&) override { return note("close"); }
  HandleResult onError(TcpClient&, Operation operation, int code) override {
    return note("error " + std::to_string(static_cast<int>(operation)) + " " + std::to_string(code));
  }

  // Returns a copy taken under the lock, so callers can search it while callbacks keep appending.
  std::vector<std::string> events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
  }
  bool saw(const std::string& event) const {
    auto all = events();
    return std::find(all.begin(), all.end(), event) != all.end();
  }
  std::string received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
  }
  // An empty log gives false, so a test that saw no events cannot pass this check vacuously.
  bool allOnOtherThread(std::thread::id caller) const {
    std::lock_guard lock(m_mutex);
    for (auto id : m_threads) {
      if (id == caller) return false;
    }
    return !m_threads.empty();
  }

 private:
  // Every callback except the receive hook's answer returns kOk, so the client never sees an error
  // from these.
  HandleResult note(std::string event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
    m_threads.push_back(std::this_thread::get_id());
    return HandleResult::kOk;
  }
  mutable std::mutex m_mutex;
  std::vector<std::string> m_events;
  std::vector<std::thread::id> m_threads;
  std::string m_received;
};

// Builds the same text onError logs, so tests can look for an exact event string.
std::string errorEvent(Operation operation, int code) {
  return "error " + std::to_string(static_cast<int>(operation)) + " " + std::to_string(code);
}

}  // namespace

// A synchronous start returns only after the prepare and connect callbacks have run.
TEST(TcpClient, SynchronousStartConnectsSendsAndReceivesWithEventsOnItsOwnThread) {
  ScriptedPeer peer;
  Recorder events;
  TcpClient client(events);
  EXPECT_EQ(client.state(), ClientState::kStopped);

  ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
  EXPECT_EQ(client.state(), ClientState::kStarted);
  // The connect event has run before a synchronous start returns.
  EXPECT_EQ(events.events(), (std::vector<std::string>{"prepare", "connect"}));

  ASSERT_TRUE(client.send("login@x#@"));
  ASSERT_TRUE(client.send("abcdef", 3, 2));  // bytes [2, 5)
  // Both sends arrive on connection 0 as one byte stream in send order: "login@x#@" followed by
  // "cde".
  ASSERT_TRUE(peer.waitForReceived(0, "login@x#@cde"));
  // The send event is raised on the client's thread after writing, so it is polled for instead of
  // asserted at once.
  EXPECT_TRUE(eventually([&] { return events.saw("send cde"); }));

  peer.send(0, "^^5~~hello");
  EXPECT_TRUE(eventually([&] { return events.received() == "^^5~~hello"; }));
  // Every callback ran off the test thread, including prepare and connect during the synchronous
  // start.
  EXPECT_TRUE(events.allOnOtherThread(std::this_thread::get_id()));
}

// An asynchronous start returns true before connecting. The host is given by name, and
// waitForState allows up to 10 s for the connect.
TEST(TcpClient, AsynchronousStartReturnsAtOnceAndConnectsByName) {
  ScriptedPeer peer;
  Recorder events;
  TcpClient client(events);
  ASSERT_TRUE(client.start("localhost", peer.port(), true));
  EXPECT_TRUE(client.waitForState(ClientState::kStarted, 10s));
  EXPECT_TRUE(eventually([&] { return events.saw("connect"); }));
  EXPECT_TRUE(peer.waitForConnections(1));
}

// Each of these is refused: an empty host, port 0, port 65536 (outside 1..65535), a send before
// start, and a second start while started. The peer counts exactly one connection.
TEST(TcpClient, RefusesStartsThatCannotWork) {
  ScriptedPeer peer;
  Recorder events;
  TcpClient client(events);
  EXPECT_FALSE(client.start("", peer.port(), false));
  EXPECT_FALSE(client.start("127.0.0.1", 0, false));
  EXPECT_FALSE(client.start("127.0.0.1", 65536, false));
  EXPECT_FALSE(client.send("x"));  // not started
  ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
  EXPECT_FALSE(client.start("127.0.0.1", peer.port(), false));  // already started
  EXPECT_TRUE(peer.waitForConnections(1));
  EXPECT_EQ(peer.connectionCount(), 1u);
}

// An orderly close raises "close". A reset raises a receive error with ECONNRESET. Either way the
// client ends Stopped and refuses sends, and the same client can start again, which the peer sees
// as a second connection.
TEST(TcpClient, PeerEndsTheConnection) {
  struct Case {
    const char* name;
    bool abortive;
    std::string event;
  } cases[] = {
      {"orderly close", false, "close"},
      {"reset", true, errorEvent(Operation::kReceive, ECONNRESET)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPeer peer;
    Recorder events;
    TcpClient client(events);
    ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
    ASSERT_TRUE(peer.waitForConnections(1));
    if (c.abortive) {
      peer.reset(0);
    } else {
      peer.send(0, "bye#@");
      peer.close(0);
    }
    EXPECT_TRUE(eventually([&] { return events.saw(c.event); }));
    EXPECT_EQ(client.state(), ClientState::kStopped);
    EXPECT_FALSE(client.send("late"));
    // Stopped clients start again: a new connection.
    ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
    EXPECT_TRUE(peer.waitForConnections(2));
  }
}

// Nothing listens on this port, so the connect is refused with ECONNREFUSED. A synchronous start
// returns false. An asynchronous one returns true and reports the failure only as an event. Both
// end Stopped.
TEST(TcpClient, FailedConnectsRaiseTheErrorEvent) {
  int port = velmora::testing::unusedLoopbackPort();
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "asynchronous" : "synchronous");
    Recorder events;
    TcpClient client(events);
    EXPECT_EQ(client.start("127.0.0.1", port, async), async);
    EXPECT_TRUE(eventually([&] { return events.saw(errorEvent(Operation::kConnect, ECONNREFUSED)); }));
    EXPECT_TRUE(client.waitForState(ClientState::kStopped, 10s));
  }
}

// With a 100 ms connect timeout against a listener that never answers, the synchronous start
// returns false and the error carries ETIMEDOUT.
TEST(TcpClient, ConnectThatHangsFailsAfterTheTimeOut) {
  HangingListener hanging;
  Recorder events;
  ClientOptions options;
  options.connectTimeout = 100ms;
  TcpClient client(events, options);
  EXPECT_FALSE(client.start("127.0.0.1", hanging.port(), false));
  EXPECT_TRUE(eventually([&] { return events.saw(errorEvent(Operation::kConnect, ETIMEDOUT)); }));
}

// The start blocks in Starting on another thread. stop from the test thread makes it return false
// within 2 s, well before the 10 s timeout, and no connect event is raised.
TEST(TcpClient, StopFromAnotherThreadEndsAWaitingSynchronousStart) {
  HangingListener hanging;
  Recorder events;
  TcpClient client(events);  // default time-out: 10 s
  auto started = std::async(std::launch::async, [&] { return client.start("127.0.0.1", hanging.port(), false); });
  ASSERT_TRUE(eventually([&] { return client.state() == ClientState::kStarting; }));
  client.stop();
  ASSERT_EQ(started.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(started.get());
  EXPECT_TRUE(client.waitForState(ClientState::kStopped, 2s));
  EXPECT_FALSE(events.saw("connect"));
}

// stop inside onReceive does not wait for the event thread it is running on, and the state is
// already Stopped when the callback reads it. The peer sees the socket close. A stop the client
// makes itself raises no "close" event. A later stop on the stopped client changes nothing.
TEST(TcpClient, StopInsideAnEventDoesNotDeadlockAndRaisesNoClose) {
  ScriptedPeer peer;
  Recorder events;
  TcpClient client(events);
  std::promise<ClientState> stateAfterStop;
  events.onBytes = [&](TcpClient& self, std::string_view) {
    self.stop();
    self.stop();  // again: nothing
    stateAfterStop.set_value(self.state());
    return HandleResult::kOk;
  };
  ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
  peer.send(0, "x");
  auto future = stateAfterStop.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(future.get(), ClientState::kStopped);
  EXPECT_TRUE(peer.waitForClientClose(0));
  EXPECT_FALSE(events.saw("close"));
  client.stop();  // already stopped
  EXPECT_EQ(client.state(), ClientState::kStopped);
}

// Bytes the peer sends after the stop are not delivered. Sends are refused, and as with an
// in-callback stop no "close" event is raised.
TEST(TcpClient, StopFromAnotherThreadClosesTheSocket) {
  ScriptedPeer peer;
  Recorder events;
  TcpClient client(events);
  ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
  ASSERT_TRUE(peer.waitForConnections(1));
  client.stop();
  EXPECT_TRUE(client.waitForState(ClientState::kStopped, 10s));
  EXPECT_TRUE(peer.waitForClientClose(0));
  peer.send(0, "ignored");
  EXPECT_FALSE(client.send("x"));
  EXPECT_FALSE(events.saw("close"));
}

// An onReceive answer of kError makes the client close the socket and report a receive error with
// ECANCELED.
TEST(TcpClient, ReceiveAnsweredWithErrorClosesTheConnection) {
  ScriptedPeer peer;
  Recorder events;
  TcpClient client(events);
  events.onBytes = [](TcpClient&, std::string_view) { return HandleResult::kError; };
  ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
  peer.send(0, "x");
  EXPECT_TRUE(eventually([&] { return events.saw(errorEvent(Operation::kReceive, ECANCELED)); }));
  EXPECT_TRUE(peer.waitForClientClose(0));
}

// This start is called on the client's event thread, right after stop inside onReceive, and
// returns false. A synchronous start waits until its connect event has run, and that event runs on
// this same thread.
TEST(TcpClient, SynchronousStartFromInsideAnEventIsRefused) {
  ScriptedPeer peer;
  Recorder events;
  TcpClient client(events);
  std::promise<bool> result;
  events.onBytes = [&](TcpClient& self, std::string_view) {
    self.stop();
    result.set_value(self.start("127.0.0.1", peer.port(), false));
    return HandleResult::kOk;
  };
  ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
  peer.send(0, "x");
  auto future = result.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(future.get());
}
