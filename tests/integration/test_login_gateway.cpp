/*
 * Drives login attempts against a ScriptedPeer acting as the login gateway. Each test builds a
 * LoginRig, which holds a temporary directory with Config.ini, a recording window and message box,
 * and a LoginContext whose server list points at the peer. script decides how the peer answers a
 * complete request. The test then calls runLoginAttempt directly or through a LoginThread handler
 * and checks the window's call sequence, the context's results, the bytes the peer received and
 * the encrypted user file.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "client/foundation/app_config.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/foundation/i_message_box.h"
#include "client/gateway/login_gateway.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/gateway/user_profile.h"
#include "platform/crypto.h"
#include "tests/support/eventually.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using namespace velmora::gateway;
using velmora::testing::eventually;
using velmora::testing::ScriptedPeer;
using velmora::testing::TempDir;
namespace shell = velmora::shell;

namespace {

// The login window as the login thread drives it: every call, in order.
class RecordingWindow : public ILogin {
 public:
  // Returns a copy taken under the lock, because the login thread records calls while the test
  // reads them.
  std::vector<std::string> calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  bool ended() const {
    auto all = calls();
    // An attempt has finished when the last recorded call is either end (success) or return (back
    // to input).
    return !all.empty() && (all.back() == "end" || all.back() == "return");
  }

  void selectServer(int) override {}
  void bindTradingModeHandler(TradingModeHandler) override {}
  // Only enable and disable, status text, return and end are recorded; the other calls are
  // ignored, so the expected sequences list just these.
  void enableInput(bool enabled) override { note(enabled ? "enable" : "disable"); }
  void setProgress(int) override {}
  void showStatus(const std::string& text) override { note(text); }
  void fillServerList(const std::vector<std::string>&) override {}
  void bindLoginHandler(LoginHandler) override {}
  void bindRefreshHandler(RefreshHandler) override {}
  void bindEmptyHandler(EmptyHandler) override {}
  void returnToInput() override { note("return"); }
  void endAfterSuccess() override { note("end"); }

 private:
  void note(std::string call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
  }
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

// Records the message box texts, locked for the same cross-thread reason as the window.
class RecordingBox : public shell::IMessageBox {
 public:
  void showMessage(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_shown.push_back(text);
  }
  std::vector<std::string> shown() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_shown;
};

enum class Gateway { kAccept, kRefuse, kSilent, kDrop, kReset, kUnreadable };

// The accepted reply is a series of '#'-separated fields ending in "#@"; its markserver field
// holds two '&'-ended entries, and the nickname bytes are expected to come back as the profile
// nickname.
constexpr const char* kAccepted =
    "loginresult@status:1#mark:MK9#code:C77#trademark:TM#loginrange:LR#nikename:\xD5\xC5\xC8\xFD"
    "#markserver:CL|a|b|127.0.0.1|17001|c|1|d|e|R1&TRADE|a|b|127.0.0.1|17003|c|3|d|e|R3&#@";

// A login gateway that answers the first complete request as told.
void script(ScriptedPeer& peer, Gateway behaviour) {
  // The hook acts only once the data received ends in "#@", so a request that arrives in pieces is
  // answered only when it is complete.
  peer.setReceiveHook([behaviour](ScriptedPeer& self, std::size_t connection, const std::string& received) {
    if (received.size() < 2 || received.compare(received.size() - 2, 2, "#@") != 0) return;
    switch (behaviour) {
      case Gateway::kAccept:
        // In two writes, as TCP may deliver it.
        self.send(connection, std::string(kAccepted).substr(0, 40));
        // Splitting at byte 40 checks that the client joins partial reads before parsing.
        self.send(connection, std::string(kAccepted).substr(40));
        break;
      case Gateway::kRefuse:
        self.send(connection, "loginresult@status:-1#@");
        break;
      case Gateway::kSilent:
        // No answer, so the client exhausts its polls and reports a time-out.
        break;
      case Gateway::kDrop:
        self.close(connection);
        break;
      case Gateway::kReset:
        self.reset(connection);
        break;
      case Gateway::kUnreadable:
        // Status 1 but a markserver entry unlike the accepted one, which the client reports with
        // the data-error text.
        self.send(connection, "loginresult@status:1#mark:M#markserver:X|a|b|h|1|c|7|d|e|r&#@");
        break;
    }
  });
}

// Everything the main window would hold for a login, on a scripted gateway.
struct LoginRig {
  explicit LoginRig(bool live = true) {
    // live selects "real" or "analog" as the trade market; the QuoteOnlyServer entry points at the
    // peer and carries the key that quote-only logins send as uRange.
    dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex +
                                "\n[login]\nQuoteOnlyServer=127.0.0.1:" + std::to_string(gateway.port()) +
                                ":QX27PLWNTA4K\n[trade]\nmarket=" + (live ? "real" : "analog") + "\n");
    context.config = &config;
    context.usrDir = dir.path() + "/";
    context.messageBox = &box;
    // Index 0 is the peer, index 1 the peer with a range suffix chosen by mode, index 2 an address
    // with no port, and index 3 an unused port; the tests pick these indices.
    context.serverList = [this](bool liveMode) {
      std::string here = "127.0.0.1:" + std::to_string(gateway.port());
      return std::vector<std::string>{here, here + ":RANGE" + (liveMode ? "1" : "0"), "no-port-here",
                                      "127.0.0.1:" + std::to_string(velmora::testing::unusedLoopbackPort())};
    };
    // The gateway's answer is awaited up to a second: a loaded machine may
    // take longer than a few polls to carry it over loopback.
    context.timing.pollInterval = 5ms;
    // With a 5 ms interval, an unstretched second gives 1000 / 5 = 200 polls.
    context.timing.pollCount = static_cast<int>(velmora::testing::stretched(1000ms) / context.timing.pollInterval);
    context.timing.successDelay = 0ms;
  }

  // Decrypts usrcfg.ini with the test key; "(no file)" when it cannot be read, which the tests
  // take to mean nothing was written.
  std::string usrConfig() const {
    std::string text;
    shell::EncryptedTextFile file(*velmora::platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex));
    return file.readEncryptedText(dir.file("usrcfg.ini"), text) ? text : "(no file)";
  }

  // dir is declared before config because config's initializer calls dir.file; gateway is
  // constructed before the constructor body reads its port.
  TempDir dir;
  ScriptedPeer gateway;
  shell::AppConfig config{dir.file("Config.ini")};
  RecordingBox box;
  RecordingWindow window;
  LoginContext context;
  CLoginProcess process{0ms};
};

// Window calls for an attempt that reaches a gateway and fails: disable, the connecting status,
// the failure text, enable, return.
const std::vector<std::string> kFailed(const std::string& text) {
  return {"disable", "正在连接服务器....", text, "enable", "return"};
}

}  // namespace

TEST(LoginGateway, SuccessfulLoginFillsTheProfileAndRemembersTheServer) {
  LoginRig rig;
  script(rig.gateway, Gateway::kAccept);
  // Index 1 in live mode is the range-suffixed entry, hence uRange:RANGE1 in the request and a
  // remembered live index of 1.
  runLoginAttempt(rig.context, rig.process, rig.window, "alice", "secret", 1);

  EXPECT_EQ(rig.window.calls(), (std::vector<std::string>{"disable", "正在连接服务器....", "登录成功!", "end"}));
  EXPECT_EQ(rig.context.loginResult.load(), 1);
  EXPECT_EQ(rig.context.quoteOnly.load(), 0);
  EXPECT_EQ(rig.context.serveListIndexTrue.load(), 1);
  EXPECT_EQ(rig.gateway.received(0), "login@uName:alice#uPwd:15cc5d7346e11cf15b78e4d71df66a8e##uRange:RANGE1#@");
  auto fields = UserProfile::instance().fields();
  EXPECT_EQ(fields.liveTrading, 1);
  EXPECT_EQ(fields.nickname, "张三");
  EXPECT_EQ(fields.count(1), 1);
  EXPECT_EQ(fields.count(3), 1);
  // After a success, loginGateway() holds the peer's port.
  EXPECT_EQ(loginGateway()->port, rig.gateway.port());
  EXPECT_EQ(rig.usrConfig(), "用户名:alice\nserveListIndexAnalog:-1\nserveListIndexTrue:1\n");
  // The password is never written down.
  EXPECT_EQ(rig.dir.read("usrcfg.ini").find("secret"), std::string::npos);
}

TEST(LoginGateway, SimulatedModeRemembersTheSimulatedIndex) {
  LoginRig rig(false);
  // A preset live index of 4 must remain in the saved file when a simulated login is made at index
  // 0.
  rig.context.serveListIndexTrue = 4;
  script(rig.gateway, Gateway::kAccept);
  runLoginAttempt(rig.context, rig.process, rig.window, "alice", "secret", 0);
  EXPECT_EQ(rig.context.loginResult.load(), 1);
  EXPECT_EQ(UserProfile::instance().fields().liveTrading, 0);
  EXPECT_EQ(rig.usrConfig(), "用户名:alice\nserveListIndexAnalog:0\nserveListIndexTrue:4\n");
}

TEST(LoginGateway, QuoteOnlyUsesTheConfiguredEntryAndWritesNoUserFile) {
  // as typed, and with the fields left empty (stand-ins go instead)
  for (auto [user, password, sent] : {std::tuple{"demo", "x", "uName:demo#"}, std::tuple{"", "", "uName:guest#"}}) {
    SCOPED_TRACE(sent);
    LoginRig rig;
    script(rig.gateway, Gateway::kAccept);
    runLoginAttempt(rig.context, rig.process, rig.window, user, password, ILogin::kQuoteOnlyIndex);
    EXPECT_EQ(rig.context.loginResult.load(), 1);
    EXPECT_EQ(rig.context.quoteOnly.load(), 1);
    EXPECT_EQ(UserProfile::instance().fields().liveTrading, 0);
    EXPECT_NE(rig.gateway.received(0).find(sent), std::string::npos);
    // uRange carries the QuoteOnlyServer key, not a server-list suffix.
    EXPECT_NE(rig.gateway.received(0).find("##uRange:QX27PLWNTA4K#@"), std::string::npos);
    EXPECT_EQ(rig.usrConfig(), "(no file)");
  }
}

TEST(LoginGateway, EmptyFieldsStillStopAnAccountLogin) {
  LoginRig rig;
  script(rig.gateway, Gateway::kAccept);
  // Empty user and password on an account index end with -2 before any connection is made.
  runLoginAttempt(rig.context, rig.process, rig.window, "", "", 1);
  EXPECT_EQ(rig.context.loginResult.load(), -2);
  EXPECT_EQ(rig.gateway.connectionCount(), 0u);
}

TEST(LoginGateway, FailedAttemptsShowTheirTextAndStopTheConnection) {
  struct Case {
    const char* name;
    Gateway gateway;
    int serverIndex;
    const char* text;
  } cases[] = {
      {"refusal", Gateway::kRefuse, 0, "用户名或密码错误！"},
      {"time-out", Gateway::kSilent, 0, "服务器超时！"},
      {"dropped connection", Gateway::kDrop, 0, "网络错误！"},
      {"reset connection", Gateway::kReset, 0, "网络错误！"},
      {"unreadable reply", Gateway::kUnreadable, 0, "服务器数据错误！"},
      {"nothing listening", Gateway::kAccept, 3, "连接服务器失败！"},
  };
  // The nothing-listening case scripts the peer to accept, but index 3 is an unused port, so the
  // connection attempt itself fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginRig rig;
    script(rig.gateway, c.gateway);
    runLoginAttempt(rig.context, rig.process, rig.window, "alice", "secret", c.serverIndex);
    EXPECT_EQ(rig.window.calls(), kFailed(c.text));
    EXPECT_EQ(rig.context.loginResult.load(), -2);
    EXPECT_EQ(rig.usrConfig(), "(no file)");
    // Only refusal and silence leave the connection open on the peer's side, so these two cases
    // wait for the client to close it.
    if (c.gateway == Gateway::kRefuse || c.gateway == Gateway::kSilent) {
      EXPECT_TRUE(rig.gateway.waitForClientClose(0));  // the client was stopped
    }
  }
}

TEST(LoginGateway, AttemptsThatNeverConnect) {
  struct Case {
    const char* name;
    std::string user, password;
    int serverIndex;
    bool box;
  } cases[] = {
      {"address without a port", "alice", "secret", 2, true},
      {"index outside the list", "alice", "secret", 9, true},
      {"no index selected", "alice", "secret", -1, true},
      {"empty password", "alice", "", 0, false},
      {"empty user", "", "secret", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginRig rig;
    // The peer is not scripted because no attempt here connects: indices 2, 9 and -1 show the
    // invalid-address box, while empty fields fail without one.
    runLoginAttempt(rig.context, rig.process, rig.window, c.user, c.password, c.serverIndex);
    EXPECT_EQ(rig.window.calls(), (std::vector<std::string>{"disable", "正在连接服务器....", "enable", "return"}));
    EXPECT_EQ(rig.box.shown(), c.box ? std::vector<std::string>{"服务器地址无效!"} : std::vector<std::string>{});
    EXPECT_EQ(rig.gateway.connectionCount(), 0u);
  }
}

TEST(LoginGateway, TheLoginHandlerRunsTheAttemptOnItsOwnThread) {
  LoginRig rig;
  script(rig.gateway, Gateway::kSilent);
  LoginThread thread(rig.context, rig.process);
  auto handler = thread.handler();
  // The handler returns true when it starts an attempt on the thread and returns at once.
  ASSERT_TRUE(handler(rig.window, "alice", "secret", 0));
  // A second press while the first attempt runs starts nothing.
  EXPECT_FALSE(handler(rig.window, "alice", "secret", 0));
  ASSERT_TRUE(eventually([&] { return !thread.running(); }));
  EXPECT_EQ(rig.window.calls(), kFailed("服务器超时！"));

  RecordingWindow second;
  // The same handler is reused with a new window once the first attempt has finished, this time
  // with an accepting peer.
  script(rig.gateway, Gateway::kAccept);
  ASSERT_TRUE(handler(second, "alice", "secret", 0));
  ASSERT_TRUE(eventually([&] { return second.ended(); }));
  // join before reading the final result, so the attempt's writes are complete.
  thread.join();
  EXPECT_EQ(second.calls().back(), "end");
  EXPECT_EQ(rig.context.loginResult.load(), 1);
}
