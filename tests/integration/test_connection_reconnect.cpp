// The connection thread against scripted servers: re-login by mark, the
// reconnect after a loss, the fallback to the login gateway, and stopping.
#include <gtest/gtest.h>

#include "client/gateway/connection/connection_manager.h"
#include "client/gateway/connection/relogin_messages.h"
#include "platform/crypto.h"
#include "tests/support/eventually.h"
#include "tests/support/scripted_peer.h"

using namespace velmora::gateway;
using velmora::testing::eventually;
using velmora::testing::ScriptedPeer;
using namespace std::chrono_literals;

namespace {

ConnectionTimings fastTimings() {
  // Shortens every pause and wait so the reconnect paths run in milliseconds. stopBound stays at 2
  // s, the longest wait these timings allow for a stop.
  ConnectionTimings t;
  t.reconnectPause = 50ms;
  t.stoppedPoll = 10ms;
  t.connectStep = 5ms;
  t.afterConnect = 10ms;
  t.loginWait = 500ms;
  t.loginStep = 5ms;
  t.fallbackPause = 10ms;
  t.fallbackSettle = 20ms;
  t.stopBound = 2000ms;
  return t;
}

ServerRecord tradeRecord(int port, const std::string& range = "R1") {
  ServerRecord r;
  // Field 3 is the host, 4 the port, 6 the type (3 here) and 9 the range. The gateway's markserver
  // answer below uses the same layout.
  r.fields = {"TRADE", "a", "b", "127.0.0.1", std::to_string(port), "c", "3", "d", "e", range, "", ""};
  return r;
}

ManagedConnection::Credentials alice() {
  // The third credential is the token that appears as uRange in the fallback re-login text.
  return {"alice", "secret", "QX27PLWNTA4K"};
}

std::string markDigest(const std::string& mark, const std::string& range) {
  using velmora::platform::crypto::md5Hex;
  // The expected mark login digest is md5Hex(md5Hex(password) + mark + range). The tests compare
  // it with the exact login text received.
  return md5Hex(md5Hex("secret") + mark + range);
}

// Accepts every mark re-login on every connection.
void acceptRelogins(ScriptedPeer& peer, std::size_t connection, const std::string& received) {
  // Answers only complete client messages ending in "#@". Anything holding "status" is skipped, so
  // a reply echoed back is never answered.
  if (received.find("login@mark:") != std::string::npos && received.find("#@") != std::string::npos &&
      received.find("status") == std::string::npos) {
    peer.send(connection, "loginresult@status:1#name:alice#@");
  }
}

}  // namespace

TEST(ConnectionThread, LogsInByMarkAndReconnectsAfterALoss) {
  std::atomic<int> answered{0};
  ScriptedPeer server([&](ScriptedPeer& peer, std::size_t c, const std::string& received) {
    // Answers once per connection index. Connection 0 is answered while answered is 0; after that
    // only connection 1 qualifies (answered 1 <= 1), so each login gets exactly one reply.
    if (received.find("#@") != std::string::npos && answered <= static_cast<int>(c)) {
      ++answered;
      peer.send(c, "loginresult@status:1#name:alice#@");
    }
  });
  ManagedConnection connection(
      tradeRecord(server.port()), "M1", alice, [] { return std::nullopt; }, fastTimings());
  connection.start();

  ASSERT_TRUE(server.waitForReceived(0, "#@"));
  EXPECT_EQ(server.received(0), "login@mark:" + markDigest("M1", "R1") + "#name:alice#loginrange:R1#@");
  // The connection thread ends once logged in, while the connection stays up.
  ASSERT_TRUE(eventually([&] { return !connection.threadRunning() && connection.isConnected(); }));

  // The server drops the connection: a new thread reconnects and logs in again.
  server.reset(0);
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(server.waitForReceived(1, "login@mark:"));
  EXPECT_TRUE(eventually([&] { return !connection.threadRunning() && connection.isConnected(); }));
  connection.stop();
  // Stopping closes the connection as well as ending the thread.
  EXPECT_FALSE(connection.isConnected());
}

TEST(ConnectionThread, RequestsGoOutOnlyWhileLoggedIn) {
  // The server answers a re-login only when the test does: the window
  // between connect and accept stays open as long as the test needs.
  ScriptedPeer server([](ScriptedPeer&, std::size_t, const std::string&) {});
  ManagedConnection connection(
      tradeRecord(server.port()), "M1", alice, [] { return std::nullopt; }, fastTimings());
  // Taken before start: sends are refused until a login has been accepted.
  auto requests = connection.requestSender();
  auto answerLogin = [&](std::size_t c) {
    ASSERT_TRUE(server.waitForReceived(c, "#@"));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_FALSE(requests->send("queryposition@"));  // connected, not logged in
    server.send(c, "loginresult@status:1#name:alice#@");
    // The send is retried until accepted, so each connection carries exactly one accepted request.
    ASSERT_TRUE(eventually([&] { return requests->send("queryposition@"); }));
  };
  EXPECT_FALSE(requests->send("queryposition@"));
  connection.start();
  answerLogin(0);
  EXPECT_TRUE(server.waitForReceived(0, "queryposition@"));

  server.reset(0);
  ASSERT_TRUE(server.waitForConnections(2));
  answerLogin(1);
  // Nothing of the refused sends reached the server: one snapshot, taken once
  // the accepted request is there.
  ASSERT_TRUE(server.waitForReceived(1, "queryposition@"));
  const std::string second = server.received(1);
  // find equal to rfind means connection 1 got exactly one request. Refused sends were dropped,
  // not queued for later.
  EXPECT_EQ(second.find("queryposition@"), second.rfind("queryposition@"));
  connection.stop();
  // After stop the sender refuses again.
  EXPECT_FALSE(requests->send("queryposition@"));
}

TEST(ConnectionThread, ALossRightAfterTheAcceptReconnectsToTheSameServerWithoutTheGateway) {
  // The first re-login is accepted and the connection dropped at once, before
  // the connection thread sees the accept: that is a loss, not a refusal.
  ScriptedPeer server([](ScriptedPeer& peer, std::size_t c, const std::string& received) {
    // Skips partial messages and anything holding "status".
    if (received.find("#@") == std::string::npos || received.find("status") != std::string::npos) return;
    peer.send(c, "loginresult@status:1#name:alice#@");
    // Closing connection 0 right after the accept creates the loss the test name describes.
    if (c == 0) peer.close(0);
  });
  // This gateway never answers; the test only checks that nothing connects to it.
  ScriptedPeer gateway([](ScriptedPeer&, std::size_t, const std::string&) {});
  ManagedConnection connection(
      tradeRecord(server.port()), "M1", alice,
      [&] {
        return std::optional<GatewayAddress>({"127.0.0.1", gateway.port()});
      },
      fastTimings());
  connection.start();
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(server.waitForReceived(1, "login@mark:"));
  EXPECT_TRUE(eventually([&] { return !connection.threadRunning() && connection.isConnected(); }));
  EXPECT_EQ(gateway.connectionCount(), 0u);
  // The record still carries the original server's port, so no new server was assigned.
  EXPECT_EQ(connection.record().port(), std::to_string(server.port()));
  connection.stop();
}

TEST(ConnectionThread, RefusedReloginAsksTheGatewayAndMovesToTheAssignedServer) {
  ScriptedPeer refusing([](ScriptedPeer& peer, std::size_t c, const std::string& received) {
    if (received.find("#@") != std::string::npos && received.find("status") == std::string::npos) {
      // A status of -1 is the refusal that sends the connection to the gateway.
      peer.send(c, "loginresult@status:-1#@");
    }
  });
  ScriptedPeer newServer(acceptRelogins);
  ScriptedPeer gateway([&](ScriptedPeer& peer, std::size_t c, const std::string& received) {
    if (received.find("#@") == std::string::npos) return;
    // The assignment carries mark M2 and a markserver record in the tradeRecord layout, pointing
    // at newServer with range R2.
    peer.send(c,
              "loginresult@status:1#mark:M2#code:c#trademark:t#loginrange:l#nikename:n#markserver:TRADE|x|y|"
              "127.0.0.1|" +
                  std::to_string(newServer.port()) + "|z|3|w|v|R2&#@");
  });

  ManagedConnection connection(
      tradeRecord(refusing.port()), "M1", alice,
      [&] {
        return std::optional<GatewayAddress>({"127.0.0.1", gateway.port()});
      },
      fastTimings());
  connection.start();

  ASSERT_TRUE(gateway.waitForReceived(0, "#@"));
  // The gateway must receive exactly the fallback re-login text built from alice's credentials and
  // the TRADE role.
  EXPECT_EQ(gateway.received(0), fallbackReloginText("alice", "secret", "TRADE", "QX27PLWNTA4K"));
  EXPECT_NE(gateway.received(0).find("#uContract:TRADE#uRange:QX27PLWNTA4K#@"), std::string::npos);

  ASSERT_TRUE(newServer.waitForReceived(0, "#@"));
  // The re-login on the assigned server uses the new mark and range in its digest.
  EXPECT_EQ(newServer.received(0), "login@mark:" + markDigest("M2", "R2") + "#name:alice#loginrange:R2#@");
  EXPECT_TRUE(eventually([&] { return !connection.threadRunning() && connection.isConnected(); }));
  EXPECT_EQ(connection.record().port(), std::to_string(newServer.port()));
  // The connection adopts the mark the gateway assigned.
  EXPECT_EQ(connection.mark(), "M2");
  connection.stop();
}

TEST(ConnectionThread, StopEndsAThreadThatKeepsFailingWithoutSpinning) {
  // The server and the gateway share one port with no listener, so every round fails.
  int deadPort = velmora::testing::unusedLoopbackPort();
  std::atomic<int> gatewayAsks{0};
  ManagedConnection connection(
      tradeRecord(deadPort), "M1", alice,
      [&] {
        ++gatewayAsks;
        return std::optional<GatewayAddress>({"127.0.0.1", deadPort});
      },
      fastTimings());
  connection.start();
  std::this_thread::sleep_for(300ms);
  // Every failed round pauses (50 ms here), so a few hundred milliseconds see a handful of tries.
  EXPECT_LE(gatewayAsks.load(), 10);
  auto before = std::chrono::steady_clock::now();
  connection.stop();
  EXPECT_FALSE(connection.threadRunning());
  // Stop must return well inside 1 s even though stopBound allows 2 s.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST(ConnectionManagerTable, BuildsByTypeAndRoutesAsTheAccountHas) {
  ProfileFields profile;
  profile.mark = "M";
  auto record = [](const std::string& role, int type) {
    ServerRecord r;
    // The type is placed in field 6, as in tradeRecord.
    r.fields = {role, "", "", "127.0.0.1", "1", "", std::to_string(type), "", "", "R", "", ""};
    return r;
  };
  profile.serverLists[0] = {record("原油", 1), record("黄金", 1)};
  profile.serverLists[1] = {record("原油", 2)};
  profile.serverLists[2] = {record("TRADE", 3)};
  profile.serverLists[3] = {record("QUERY", 4)};

  ConnectionManager quoteOnly(fastTimings());
  // Passing true builds the quote-only table from the same profile.
  quoteOnly.build(profile, true, alice, [] { return std::nullopt; });
  EXPECT_EQ(quoteOnly.connectionsOfType(1).size(), 2u);
  EXPECT_EQ(quoteOnly.connectionsOfType(2).size(), 1u);
  EXPECT_FALSE(quoteOnly.connection(3, "TRADE"));
  EXPECT_FALSE(tradeRoute(quoteOnly));
  EXPECT_FALSE(quoteOnly.connection(2, "原油")->isStarted());  // depth waits for the display
  quoteOnly.stopAll();

  ConnectionManager full(fastTimings());
  full.build(profile, false, alice, [] { return std::nullopt; });
  EXPECT_TRUE(full.connection(3, "TRADE")->isStarted());
  // The trade and query routes resolve to the same entries as a direct lookup by type and role.
  EXPECT_EQ(tradeRoute(full), full.lookup(3, "TRADE"));
  EXPECT_EQ(queryRoute(full), full.lookup(4, "QUERY"));
  EXPECT_FALSE(thirdConnection(full));
  full.setDepthDisplay("原油", true);
  // Turning the depth display on starts the depth connection for that market; turning it off stops
  // it again.
  EXPECT_TRUE(full.connection(2, "原油")->isStarted());
  full.setDepthDisplay("原油", false);
  EXPECT_FALSE(full.connection(2, "原油")->isStarted());
  full.stopAll();
}
