/*
 * Drives CKavendoDlg against a RecordingView and a fixture whose hooks append their names to
 * order. initBeforeLogin reads Config.ini and the encrypted usrcfg.ini. runLogin shows the login
 * window and waits on its outcome. initAfterLogin calls the hooks in a fixed order and builds the
 * view. Messages sent through the Hub reach the status panes, the cursor and the notices, and
 * shutdown saves state and stops connections. The pure helpers for the split position and the pane
 * texts are checked by table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "client/foundation/encrypted_text_file.h"
#include "client/gateway/connection/connection_service.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/kavendo_dlg.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/test_server_lists_fakes.h"

using namespace velmora;
using namespace std::chrono_literals;
using platform::Msg;
using shell::CKavendoDlg;
using velmora::testing::RecordingLogin;

namespace {

// The main window as the core sees it, recording what it is asked to do.
class RecordingView final : public shell::IMainView {
 public:
  // Only the message list is locked, because tests read it through messageTexts while Hub messages
  // may still be delivering notices.
  void showMessage(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    messages.push_back(text);
  }
  // Returns a copy so the caller can inspect it after the lock is released.
  std::vector<std::string> messageTexts() {
    std::lock_guard lock(m_mutex);
    return messages;
  }
  void setWindowText(const std::string& text) override { calls.push_back("text:" + text); }
  void createMenuBar() override { calls.push_back("menu"); }
  void createButtonBar(std::span<const Msg> m) override {
    calls.push_back("buttons");
    buttonMessages.assign(m.begin(), m.end());
  }
  void setButtonChecked(int index, bool checked) override {
    calls.push_back("checked:" + std::to_string(index) + (checked ? "+" : "-"));
  }
  // Every call returns the same shared RecordingLogin, so tests reach the handlers the dialog
  // installs on it through view.login.
  std::shared_ptr<gateway::ILogin> createLoginWindow(const std::string& userName, bool live) override {
    calls.push_back("login:" + userName + (live ? ":live" : ":sim"));
    return login;
  }
  // Forwards to onShowLogin when a test sets it, passing the login and the callback the dialog
  // supplies for when the window is shown.
  void showLoginWindow(gateway::ILogin& l, const std::string& caption, std::function<void()> shown) override {
    calls.push_back("show:" + caption);
    if (onShowLogin) onShowLogin(l, shown);
  }
  void buildFrame(bool) override { calls.push_back("frame"); }
  void createStatusBar(int count) override { calls.push_back("status:" + std::to_string(count)); }
  void setStatusText(int pane, const std::string& text) override { panes[pane] = text; }
  void showWindowMaximized() override { calls.push_back("maximized"); }
  int clientHeight() const override { return height; }
  void layoutAreas(int s) override { split = s; }
  void setSystemCursor(int id) override { cursor = id; }
  bool askOkCancel(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  int runModal() override { return 0; }
  void endModal(int) override {}

  std::vector<std::string> calls;
  std::vector<Msg> buttonMessages;
  std::map<int, std::string> panes;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  // Returned by every askOkCancel call.
  bool answer = false;
  // Reported as the client height. At 1000, splitPosition gives 620.
  int height = 1000;
  // Stays -1 until layoutAreas is called.
  int split = -1;
  int cursor = 0;
  std::shared_ptr<RecordingLogin> login = std::make_shared<RecordingLogin>();
  std::function<void(gateway::ILogin&, const std::function<void()>&)> onShowLogin;

 private:
  std::mutex m_mutex;
};

// Builds an install tree under a temporary root with bin, test and usr folders. Config.ini holds
// the test container key, so every test starts with a valid key unless it rewrites the file.
struct KavendoDlgFixture : ::testing::Test {
  velmora::testing::TempDir dir;
  shell::InstallPaths paths = shell::InstallPaths::fromRoot(dir.path());
  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  gateway::ConnectionStates states;
  RecordingView view;
  std::vector<std::string> order;
  shell::MainWindowHooks hooks;
  std::unique_ptr<CKavendoDlg> dlg;

  void SetUp() override {
    for (const char* d : {"bin", "test", "usr"}) std::filesystem::create_directories(dir.path() + "/" + d);
    dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
    // note returns a hook that appends the given name to order. Hooks that take a flag record it
    // in the name, so the order check also shows which branch was asked for.
    auto note = [this](const char* name) { return [this, name] { order.push_back(name); }; };
    hooks.startUsageReport = note("usageReport");
    hooks.startHoravelLaunch = note("horavel");
    hooks.chooseKLineEndpoints = [this](bool live) { order.push_back(live ? "kline:live" : "kline:sim"); };
    hooks.buildAccountDataFolder = note("dataFolder");
    hooks.createTradingPanel = note("tradingPanel");
    hooks.buildConnections = [this](bool quoteOnly) { order.push_back(quoteOnly ? "build:quote" : "build"); };
    hooks.createBoards = note("boards");
    hooks.createConsole = note("console");
    hooks.startShareListThread = note("shareList");
    hooks.startServerClock = note("clock");
    hooks.createCharts = note("charts");
    hooks.loadWatchlist = note("watchlist");
    hooks.startReaders = note("readers");
    hooks.saveWatchlist = note("saveWatchlist");
    hooks.savePendingProxyOrders = note("saveProxyOrders");
    hooks.stopAllConnections = note("stopAll");
  }
  // Called by each test after it has set hooks and files, and again inside loops. Each call
  // replaces the earlier dialog.
  void make() { dlg = std::make_unique<CKavendoDlg>(CKavendoDlg::Deps{hub, view, paths, states, hooks, {}}); }
  void TearDown() override { dlg.reset(); }
};

TEST(KavendoDlgSplit, UpperAreaEndsAt380AboveTheBottomFrom480Up) {
  // From 481 up the split is the height minus 380, so 481 gives 101 and 1000 gives 620. At 480 and
  // below it stays at 100.
  for (auto [height, split] : {std::pair{0, 100}, {479, 100}, {480, 100}, {481, 101}, {1000, 620}}) {
    EXPECT_EQ(CKavendoDlg::splitPosition(height), split) << height;
  }
}

TEST(KavendoDlgStatusTexts, PaneTextByRoleAndState) {
  struct Row {
    int role, state;
    bool notice;
    int pane;
    const char* text;
  };
  // Roles 3, 4 and 5 map to panes 1, 2 and 3. State -2 gives the same no-account text for every
  // role. State -1 gives the reconnecting text, or the forced-out text when notice is set.
  const Row rows[] = {
      {3, 0, false, 1, "交易服务器：正在连接"},      {3, 1, false, 1, "交易服务器：连接成功"},
      {3, 2, false, 1, "交易服务器：强制退出"},      {3, -2, false, 1, "未开户"},
      {3, -1, false, 1, "交易服务器：正在重连"},     {3, -1, true, 1, "交易服务器：强制退出"},
      {4, 0, false, 2, "查询服务器：正在连接"},      {4, 1, false, 2, "查询服务器：连接成功"},
      {4, 2, false, 2, "查询服务器：强制退出"},      {4, -2, false, 2, "未开户"},
      {4, -1, false, 2, "查询服务器：正在重连"},     {4, -1, true, 2, "查询服务器：强制退出"},
      {5, 0, false, 3, "代理交易服务器：正在连接"},  {5, 1, false, 3, "代理交易服务器：连接成功"},
      {5, 2, false, 3, "代理交易服务器：强制退出"},  {5, -2, false, 3, "未开户"},
      {5, -1, false, 3, "代理交易服务器：正在重连"}, {5, -1, true, 3, "代理交易服务器：强制退出"},
  };
  for (const auto& r : rows) {
    auto t = shell::connectionStatusText(r.role, r.state, r.notice);
    ASSERT_TRUE(t) << r.role << "/" << r.state;
    EXPECT_EQ(t->pane, r.pane);
    EXPECT_EQ(t->text, r.text);
  }
  // Roles 6 and 2, and state 7, have no pane text.
  EXPECT_FALSE(shell::connectionStatusText(6, 1, false));
  EXPECT_FALSE(shell::connectionStatusText(2, 1, false));
  EXPECT_FALSE(shell::connectionStatusText(3, 7, false));
}

TEST_F(KavendoDlgFixture, InitialisationRunsInOrderAndShowsTheConnectionStates) {
  // The user settings file is written with the same key Config.ini names, so initBeforeLogin can
  // decrypt it and take the remembered name and both server list indexes.
  shell::EncryptedTextFile container(*platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex));
  container.writeEncryptedText(dir.file("usr/usrcfg.ini"),
                               "用户名:张三\nserveListIndexAnalog:2\nserveListIndexTrue:1\n");
  make();
  dlg->initBeforeLogin();
  EXPECT_EQ(dlg->rememberedUserName(), "张三");
  EXPECT_EQ(dlg->loginContext().serveListIndexAnalog, 2);
  EXPECT_EQ(dlg->loginContext().serveListIndexTrue, 1);
  EXPECT_EQ(dlg->loginResult(), -2);
  EXPECT_EQ(dlg->replySlots().orderReplyMessage, 11092);
  EXPECT_EQ(dlg->replySlots().execReplyMessage, 0);
  EXPECT_EQ(dlg->replySlots().orderListReplyMessage, 11095);
  EXPECT_EQ(dlg->replySlots().positionReplyMessage, 11076);
  EXPECT_EQ(dlg->replySlots().summaryReplyMessage, 11077);
  // today is an eight-digit date that starts with 20.
  EXPECT_EQ(dlg->today().size(), 8u);
  EXPECT_EQ(dlg->today().substr(0, 2), "20");
  EXPECT_EQ(view.buttonMessages.size(), 13u);
  EXPECT_EQ(view.buttonMessages[1], Msg::UnhandledButton1);

  dlg->initAfterLogin();
  // Without quoteOnly, buildConnections is asked for a full build, and the hooks run in this
  // order.
  EXPECT_EQ(order,
            (std::vector<std::string>{"usageReport", "horavel", "kline:sim", "dataFolder", "tradingPanel", "build",
                                      "boards", "console", "shareList", "clock", "charts", "watchlist", "readers"}));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"text:Velmora", "menu", "buttons", "checked:0+", "frame", "status:6",
                                                  "maximized"}));
  // Only the trade and query panes are set at start. Pane 3 stays empty until its role reports.
  EXPECT_EQ(view.panes, (std::map<int, std::string>{{1, "交易服务器：正在连接"}, {2, "查询服务器：正在连接"}}));
  // The 1000-pixel client height minus 380 gives 620.
  EXPECT_EQ(view.split, 620);
}

// A missing key and a key that is not 64 hex digits each give one message that names the problem
// and usrcfg.ini, and no user name is remembered. The valid key gives no message even though no
// usrcfg.ini exists.
TEST_F(KavendoDlgFixture, AMissingOrMalformedContainerKeyIsReportedOnceAtStart) {
  struct Row {
    const char* config;
    const char* says;  // empty: no message
  } rows[] = {
      {"[trade]\nmarket=analog\n", "缺少容器密钥（[security] 节的 ContainerKey 项）"},
      {"[security]\nContainerKey=0011zz\n", "容器密钥（[security] 节的 ContainerKey 项）不是64位十六进制数字"},
      {"[security]\nContainerKey=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.config);
    dir.write("bin/Config.ini", row.config);
    // Messages are cleared and the dialog is recreated so each row's messages are counted on their
    // own.
    view.messages.clear();
    make();
    dlg->initBeforeLogin();
    auto texts = view.messageTexts();
    if (std::string(row.says).empty()) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(row.says), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("usrcfg.ini"), std::string::npos) << texts[0];
    EXPECT_FALSE(dlg->rememberedUserName().has_value());
  }
}

TEST_F(KavendoDlgFixture, AnOversizedConfigAndADamagedUserSettingsFileAreEachSaidOnceAtStart) {
  const std::string key = "[security]\nContainerKey=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n";
  // Too large to be a settings file: refused as a whole (the key in it too), with one message.
  dir.write("bin/Config.ini", key + std::string(2 * 1024 * 1024, ';'));
  make();
  dlg->initBeforeLogin();
  auto texts = view.messageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("is larger than"), std::string::npos) << texts[0];

  dir.write("bin/Config.ini", key);
  dir.write("usr/usrcfg.ini", "not a container");
  view.messages.clear();
  make();
  dlg->initBeforeLogin();
  texts = view.messageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("usrcfg.ini 无法读取或已损坏"), std::string::npos) << texts[0];
}

TEST_F(KavendoDlgFixture, QuoteOnlyLoginShowsNoAccountInTheThreePanes) {
  make();
  dlg->initBeforeLogin();
  // Set between the two calls, because initAfterLogin is what reads it.
  dlg->loginContext().quoteOnly = 1;
  dlg->initAfterLogin();
  EXPECT_NE(std::find(order.begin(), order.end(), "build:quote"), order.end());
  EXPECT_EQ(states.trade, gateway::kNoAccount);
  EXPECT_EQ(states.proxyQuery, gateway::kNoAccount);
  // In a quote-only login all three panes show the no-account text.
  EXPECT_EQ(view.panes, (std::map<int, std::string>{{1, "未开户"}, {2, "未开户"}, {3, "未开户"}}));
}

TEST_F(KavendoDlgFixture, OutdatedClientNoticeIsShownOnceAndLostConnectionsShowForcedOut) {
  make();
  dlg->initBeforeLogin();
  std::atomic<int> sent{0};
  std::vector<std::jthread> senders;
  // Two threads send OutdatedClient at once. One notice, one stopAll call and versionNoticeShown
  // together show that it is handled only once.
  for (int i = 0; i < 2; ++i) {
    senders.emplace_back([&] {
      hub.send(Msg::OutdatedClient);
      ++sent;
    });
  }
  // waitDispatching keeps this thread handling Hub messages until both sends have returned, for up
  // to 5 seconds.
  ASSERT_TRUE(hub.waitDispatching([&] { return sent == 2; }, 5s));
  EXPECT_EQ(view.messageTexts(), std::vector<std::string>{"发现新版本，请重新运行程序！"});
  EXPECT_EQ(std::count(order.begin(), order.end(), "stopAll"), 1);
  EXPECT_TRUE(dlg->versionNoticeShown());

  // Sent after the notice, roles 3 and 4 at state -1 now show the forced-out text instead of
  // reconnecting.
  hub.send(Msg::ConnectionState, 3, -1);
  hub.send(Msg::ConnectionState, 4, -1);
  EXPECT_EQ(view.panes[1], "交易服务器：强制退出");
  EXPECT_EQ(view.panes[2], "查询服务器：强制退出");
}

TEST_F(KavendoDlgFixture, CloseFollowsTheAnswerToTheQuestion) {
  make();
  view.answer = false;
  EXPECT_FALSE(dlg->onCloseRequested());
  view.answer = true;
  EXPECT_TRUE(dlg->onCloseRequested());
  EXPECT_EQ(view.questions, (std::vector<std::string>{"您确定要关闭程序吗？", "您确定要关闭程序吗？"}));
}

TEST_F(KavendoDlgFixture, ShutdownKeepsDispatchingForWorkersThatSendToTheWindow) {
  // A reader that is blocked in a send while the shutdown thread stops it.
  hooks.shutdownThreadWork = [this] {
    hub.send(Msg::Quote);
    order.push_back("readersStopped");
  };
  hub.on(Msg::Quote, [this](const platform::Message&) {
    order.push_back("lastQuote");
    return 0;
  });
  make();
  dlg->shutdown();
  EXPECT_EQ(order,
            (std::vector<std::string>{"saveWatchlist", "saveProxyOrders", "lastQuote", "readersStopped", "stopAll"}));
}

TEST_F(KavendoDlgFixture, WorkerMessagesReachTheView) {
  make();
  dlg->initBeforeLogin();
  std::atomic<bool> done{false};
  std::jthread worker([&] {
    hub.send(Msg::SetCursor, 32514);
    // The proxy trade role in the logged-in state lands on pane 3 with its connected text.
    hub.send(Msg::ConnectionState, gateway::kRoleProxyTrade, gateway::kLoggedIn);
    hub.send(Msg::ConnectionState, 6, 1);  // shown nowhere
    done = true;
  });
  ASSERT_TRUE(hub.waitDispatching([&] { return done.load(); }, 5s));
  // The cursor id passes through to the view unchanged.
  EXPECT_EQ(view.cursor, 32514);
  EXPECT_EQ(view.panes, (std::map<int, std::string>{{3, "代理交易服务器：连接成功"}}));
}

TEST_F(KavendoDlgFixture, LoginWindowIsBoundAndTheLoginDecidesWhetherTheWindowRuns) {
  std::vector<std::string> attempts;
  // Stands in for the login thread: it records the attempt and sets loginResult to 1, which
  // runLogin then reports as true.
  hooks.login = [&](gateway::ILogin&, const std::string& user, const std::string& password, int index) {
    attempts.push_back(user + "/" + password + "/" + std::to_string(index));
    dlg->loginContext().loginResult = 1;  // as the login thread does on success
    return true;
  };
  view.onShowLogin = [&](gateway::ILogin& login, const std::function<void()>& shown) {
    EXPECT_EQ(&login, view.login.get());
    shown();  // starts the list load; no list is installed here
    // No server list is installed, so the list load sends kListMissingText. Waiting for it
    // confirms the shown callback ran before the handler is used.
    ASSERT_TRUE(hub.waitDispatching([&] { return !view.messageTexts().empty(); }, 5s));
    EXPECT_EQ(view.messageTexts().back(), deploy::kListMissingText);
    ASSERT_TRUE(view.login->loginHandler);
    // kQuoteOnlyIndex reaches the hook as -100, as the attempts check shows.
    view.login->loginHandler(login, "demo", "demo123", gateway::ILogin::kQuoteOnlyIndex);
  };
  make();
  dlg->initBeforeLogin();
  EXPECT_TRUE(dlg->runLogin());
  EXPECT_EQ(attempts, std::vector<std::string>{"demo/demo123/-100"});
  EXPECT_EQ(view.calls.back(), "show:Velmora客户端登录");
  EXPECT_TRUE(view.login->modeHandler && view.login->refreshHandler && view.login->emptyHandler);

  // Closed without a login: the program ends.
  view.onShowLogin = nullptr;
  // With loginResult back at -2 and a window that does nothing, runLogin returns false.
  dlg->loginContext().loginResult = -2;
  EXPECT_FALSE(dlg->runLogin());
}

TEST_F(KavendoDlgFixture, AnAttemptThatSucceedsAfterTheWindowClosedDoesNotOpenTheMainWindow) {
  std::atomic<bool> running{true};
  std::jthread attempt;
  // Reports an attempt still in flight. runLogin has to wait for it, and a success that arrives
  // after the window closed is dropped, which leaves -2.
  hooks.loginAttemptRunning = [&] { return running.load(); };
  view.onShowLogin = [&](gateway::ILogin&, const std::function<void()>&) {
    // The user closes the window while the attempt still waits for its reply.
    attempt = std::jthread([&] {
      // The delay lets runLogin see the closed window before the result of 1 arrives.
      std::this_thread::sleep_for(20ms);
      dlg->loginContext().loginResult = 1;
      running = false;
    });
  };
  make();
  dlg->initBeforeLogin();
  EXPECT_FALSE(dlg->runLogin());
  EXPECT_FALSE(running);  // the window waited for the attempt
  EXPECT_EQ(dlg->loginResult(), -2);
}

}  // namespace

// Two depth records for CL and GC under type 2 go into the shared UserProfile, and the connections
// are built quote-only and wired to the dialog. DepthDisplayOn then starts only the connection
// whose market chartMarket names, and DepthDisplayOff stops it.
TEST_F(KavendoDlgFixture, DepthDisplayStartsAndStopsOnlyTheShownMarketsDepthConnection) {
  make();
  auto record = [](const std::string& role, int type) {
    gateway::ServerRecord r;
    // Twelve fields: the market name first, host and a free loopback port at indexes 3 and 4, and
    // the type at index 6.
    r.fields = {role,
                "",
                "",
                "127.0.0.1",
                std::to_string(velmora::testing::unusedLoopbackPort()),
                "",
                std::to_string(type),
                "",
                "",
                "R",
                "",
                ""};
    return r;
  };
  gateway::UserProfile::instance().update([&](gateway::ProfileFields& f) {
    f.serverLists = {};
    f.serverLists[1] = {record("CL", 2), record("GC", 2)};
  });
  gateway::ConnectionService service({hub, states, dlg->replySlots(), dlg->deskBusyState(), {}, {}});
  shell::wireConnections(*dlg, service);
  service.build(true);
  auto& manager = service.manager();

  hub.send(Msg::DepthDisplayOn);  // no chart yet: nothing starts
  EXPECT_FALSE(manager.connection(2, "CL")->isStarted());

  // From here chartMarket names CL, so the next DepthDisplayOn has a market to act on.
  dlg->hooks().chartMarket = [] { return std::string("CL"); };
  hub.send(Msg::DepthDisplayOn);
  EXPECT_TRUE(manager.connection(2, "CL")->isStarted());
  EXPECT_FALSE(manager.connection(2, "GC")->isStarted());
  hub.send(Msg::DepthDisplayOff);
  EXPECT_FALSE(manager.connection(2, "CL")->isStarted());
  // The profile is one instance for the whole process, so the lists are emptied again and later
  // tests do not see these records.
  gateway::UserProfile::instance().update([](gateway::ProfileFields& f) { f.serverLists = {}; });
}
