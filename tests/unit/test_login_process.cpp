/*
 * Runs CLoginProcess against a ScriptedPeer on loopback that plays the login gateway. login sends
 * the request line, returns a code at once and leaves the status at connected. The reply, which
 * may arrive in pieces, then moves the status to accepted, refused, busy, unreadable or network
 * error, and an accepted reply fills the process-wide UserProfile. Other tests cover input refused
 * before connecting and a second attempt that replaces the first connection.
 */
#include <gtest/gtest.h>

#include "client/gateway/login_gateway.h"
#include "client/gateway/login_process.h"
#include "client/gateway/user_profile.h"
#include "tests/support/eventually.h"
#include "tests/support/scripted_peer.h"

using namespace velmora::gateway;
using velmora::testing::eventually;
using velmora::testing::ScriptedPeer;

namespace {

// The exact request expected for alice with password secret and no range code. The password field
// does not carry the typed password.
constexpr const char* kRequest = "login@uName:alice#uPwd:15cc5d7346e11cf15b78e4d71df66a8e#@";
// nikename is GBK "张三" on the wire.
constexpr const char* kReply =
    "loginresult@status:1#mark:MK9#code:C77#trademark:TM#loginrange:LR#nikename:\xD5\xC5\xC8\xFD"
    "#markserver:TRADE|a|b|127.0.0.1|17003|c|3|d|e|R3&QUERY|a|b|127.0.0.1|17004|c|4|d|e|R4&#@";

int statusAfter(CLoginProcess& process, int from) {
  // Waits up to 10 seconds for the status to leave from, then returns whatever it is. A timeout
  // therefore shows up as the unchanged status in the assertion.
  eventually([&] { return process.loginStatus() != from; }, std::chrono::seconds(10));
  return process.loginStatus();
}

}  // namespace

TEST(LoginProcess, SendsTheRequestAndReadsAReplyThatArrivesInTwoReads) {
  ScriptedPeer gateway;
  CLoginProcess process(std::chrono::milliseconds(0));
  ASSERT_EQ(process.login("127.0.0.1", gateway.port(), "alice", "secret", ""), 0);
  EXPECT_EQ(process.loginStatus(), kLoginConnected);
  ASSERT_TRUE(gateway.waitForReceived(0, "#@"));
  EXPECT_EQ(gateway.received(0), kRequest);
  auto remembered = loginGateway();
  ASSERT_TRUE(remembered.has_value());
  EXPECT_EQ(remembered->port, gateway.port());
  EXPECT_EQ(UserProfile::instance().fields().userName, "alice");
  EXPECT_EQ(UserProfile::instance().password(), "secret");

  std::string reply = kReply;
  // A cut at 60 characters falls inside the reply, before its #@ terminator, so the parser has to
  // wait for the rest.
  gateway.send(0, reply.substr(0, 60));
  // Not complete yet: the status stays at "connected".
  EXPECT_FALSE(eventually([&] { return process.loginStatus() != kLoginConnected; }, std::chrono::milliseconds(50)));
  gateway.send(0, reply.substr(60));
  EXPECT_EQ(statusAfter(process, kLoginConnected), kLoginAccepted);
  auto fields = UserProfile::instance().fields();
  EXPECT_EQ(fields.mark, "MK9");
  EXPECT_EQ(fields.nickname, "张三");
  // The markserver entries carry types 3 and 4 in their seventh field and the port in their fifth,
  // so there is one server of each type and the second one's port is 17004.
  EXPECT_EQ(fields.count(3), 1);
  EXPECT_EQ(fields.servers(4)[0].port(), "17004");

  // The gateway closing after its reply leaves the result standing.
  gateway.close(0);
  ASSERT_TRUE(eventually([&] { return process.closed(); }));
  EXPECT_EQ(process.loginStatus(), kLoginAccepted);
}

TEST(LoginProcess, OutcomeOfWhatTheGatewayDoes) {
  struct Case {
    const char* name;
    std::string reply;  // empty: none
    bool closeAfter;
    bool reset;
    int status;
  } cases[] = {
      {"refusal", "loginresult@status:-1#@", false, false, kLoginRefused},
      {"refusal without terminator", "loginresult@status:-1", false, false, kLoginRefused},
      {"servers full", "loginresult@status:-3#@", false, false, kLoginServerBusy},
      {"unreadable reply", "loginresult@status:1#mark:M#markserver:X|a|b|h|1|c|7|d|e|r&#@", false, false,
       kLoginUnreadable},
      {"reply saying neither", "loginresult@status:0#mark:M&#@", false, false, kLoginUnreadable},
      {"closed before the reply", "", true, false, kLoginNetworkError},
      {"partial reply, then closed", "loginresult@status:1#mark:M", true, false, kLoginNetworkError},
      {"reset before the reply", "", false, true, kLoginNetworkError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPeer gateway;
    CLoginProcess process(std::chrono::milliseconds(0));
    ASSERT_EQ(process.login("127.0.0.1", gateway.port(), "alice", "secret", ""), 0);
    ASSERT_TRUE(gateway.waitForReceived(0, "#@"));
    if (!c.reply.empty()) gateway.send(0, c.reply);
    if (c.closeAfter) gateway.close(0);
    if (c.reset) gateway.reset(0);
    EXPECT_EQ(statusAfter(process, kLoginConnected), c.status);
  }
}

TEST(LoginProcess, AttemptsThatDoNotSend) {
  ScriptedPeer gateway;
  CLoginProcess process(std::chrono::milliseconds(0));
  // Return 1 means the input is refused before any connection: an empty user, an empty password,
  // or a # in the user name, the character that separates fields. The peer sees no connection for
  // any of these.
  EXPECT_EQ(process.login("127.0.0.1", gateway.port(), "", "secret", ""), 1);
  EXPECT_EQ(process.login("127.0.0.1", gateway.port(), "alice", "", ""), 1);
  EXPECT_EQ(process.login("127.0.0.1", gateway.port(), "al#ice", "secret", ""), 1);
  EXPECT_EQ(gateway.connectionCount(), 0u);
  // Return 2 is a failed connect to an unused port, which also ends with the status at network
  // error.
  EXPECT_EQ(process.login("127.0.0.1", velmora::testing::unusedLoopbackPort(), "alice", "secret", ""), 2);
  EXPECT_TRUE(eventually([&] { return process.loginStatus() == kLoginNetworkError; }));
}

TEST(LoginProcess, ANewAttemptReplacesTheOldConnection) {
  ScriptedPeer gateway;
  CLoginProcess process(std::chrono::milliseconds(0));
  ASSERT_EQ(process.login("127.0.0.1", gateway.port(), "alice", "secret", ""), 0);
  gateway.send(0, "loginresult@status:-1#@");
  ASSERT_EQ(statusAfter(process, kLoginConnected), kLoginRefused);
  // The second attempt carries a range code. The request adds it as a uRange field, the profile
  // keeps it, and the client closes the first connection.
  ASSERT_EQ(process.login("127.0.0.1", gateway.port(), "alice", "secret", "QX27PLWNTA4K"), 0);
  EXPECT_EQ(process.loginStatus(), kLoginConnected);
  EXPECT_TRUE(gateway.waitForClientClose(0));
  ASSERT_TRUE(gateway.waitForReceived(1, "#@"));
  EXPECT_EQ(gateway.received(1), "login@uName:alice#uPwd:15cc5d7346e11cf15b78e4d71df66a8e##uRange:QX27PLWNTA4K#@");
  EXPECT_EQ(UserProfile::instance().fields().rangeCode, "QX27PLWNTA4K");
}
