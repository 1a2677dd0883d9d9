/*
 * Tests the server lists behind the login window: parsing and formatting of the arranged and
 * installed lists, and a ServerLists object wired into a fixture. The fixture supplies a hub, a
 * recording login window and message box, and a speed test run inside this process. Its launch
 * callback records each speed-test command and runs it at once. Hub handlers pass SpeedTestDone
 * back to the lists and count update-check messages. Tests then read back which test mode ran,
 * what the window shows, what Config.ini and the shared index counters hold, and which message
 * appeared.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/deploy/server_lists.h"
#include "client/deploy/speed_test.h"
#include "client/foundation/app_config.h"
#include "client/foundation/encrypted_text_file.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/test_server_lists_fakes.h"

using namespace velmora;
using namespace std::chrono_literals;
using deploy::ServerEntry;
using velmora::testing::RecordingLogin;
using velmora::testing::RecordingMessageBox;
using velmora::testing::TempDir;

namespace {

// --- the arranged list as the login window gets it

struct ArrangedCase {
  // Shown in test names in place of the text, through PrintTo and the name generator.
  const char* name;
  std::string text;
  // Whether parsing succeeds at all; entries are compared only when it does.
  bool valid;
  std::vector<ServerEntry> entries;
};

// Test names show the case name, not the bytes of the record.
void PrintTo(const ArrangedCase& c, std::ostream* os) {
  *os << c.name;
}

class ArrangedListParsing : public ::testing::TestWithParam<ArrangedCase> {};

TEST_P(ArrangedListParsing, GivesEntriesInFileOrder) {
  const auto& c = GetParam();
  // The returned list's entries are expected in the order their lines appear in the text.
  auto list = deploy::parseArrangedList(c.text);
  ASSERT_EQ(list.has_value(), c.valid);
  if (list) {
    EXPECT_EQ(list->entries, c.entries);
  }
}

// Rules fixed here: the header must be exactly the first line; empty lines are skipped; every
// trailing carriage return is dropped. The name runs to the first comma, the label to the first
// colon after it, and the rest is the connection text. A line without a comma is all name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangedListParsing,
    ::testing::Values(
        ArrangedCase{"HeaderOnlyIsAnEmptyList", "[ArrangeNetwork]", true, {}},
        ArrangedCase{"HostPortAndKey", "[ArrangeNetwork]\nA,Fast:H:5000:K\n", true, {{"A", "Fast", "H:5000:K"}}},
        ArrangedCase{"EmptyLinesTakeNoIndex",
                     "[ArrangeNetwork]\n\nA,Fast:10.0.0.1:5000\n\n\nB,Slow:10.0.0.2:5001\n",
                     true,
                     {{"A", "Fast", "10.0.0.1:5000"}, {"B", "Slow", "10.0.0.2:5001"}}},
        ArrangedCase{"CarriageReturnsAreDropped", "[ArrangeNetwork]\r\nA,Fast:H:1\r\n", true, {{"A", "Fast", "H:1"}}},
        ArrangedCase{"EveryTrailingCarriageReturnIsDropped",
                     "[ArrangeNetwork]\r\r\nA,Fast:H:17000\r\r\nB,Slow:H:17001\r\r",
                     true,
                     {{"A", "Fast", "H:17000"}, {"B", "Slow", "H:17001"}}},
        ArrangedCase{
            "LabelRunsToTheFirstColonAfterTheComma", "[ArrangeNetwork]\nA,B,C:H:1", true, {{"A", "B,C", "H:1"}}},
        ArrangedCase{
            "ChineseLabel", "[ArrangeNetwork]\nsh1,上海电信:1.2.3.4:9000", true, {{"sh1", "上海电信", "1.2.3.4:9000"}}},
        ArrangedCase{"LineWithoutCommaIsAllName", "[ArrangeNetwork]\nlonely", true, {{"lonely", "", ""}}},
        ArrangedCase{"WrongHeader", "[Arrange]\nA,Fast:H:1", false, {}},
        ArrangedCase{"HeaderNotOnTheFirstLine", "\n[ArrangeNetwork]\nA,Fast:H:1", false, {}},
        ArrangedCase{"EmptyText", "", false, {}}),
    [](const ::testing::TestParamInfo<ArrangedCase>& p) { return std::string(p.param.name); });

// The single-line check is stricter than list parsing. It needs a name, a label, a host and a
// numeric port in 1..65535, with an optional key after it. It refuses a leading '#' and more than
// one line.
TEST(ServerEntryLines, ToolsAcceptOnlyWholeEntries) {
  EXPECT_TRUE(deploy::parseValidServerLine("a,Fast:127.0.0.1:17000"));
  EXPECT_TRUE(deploy::parseValidServerLine("a,Fast:localhost:17000:QX27PLWNTA4K"));
  for (const char* bad : {"Fast:127.0.0.1:17000", ",Fast:h:1", "a,:h:1", "a,Fast:h", "a,Fast::1", "a,Fast:h:0",
                          "a,Fast:h:65536", "a,Fast:h:12x", "#a,Fast:h:1", "a,Fast:h:1\nb,Slow:h:2"}) {
    EXPECT_FALSE(deploy::parseValidServerLine(bad)) << bad;
  }
  // Formatting then parsing gives back the same entries, Chinese labels and the optional key
  // included.
  std::vector<ServerEntry> entries{{"a", "甲", "h:1"}, {"b", "乙", "h:2:k"}};
  EXPECT_EQ(deploy::parseInstalledList(deploy::formatInstalledList(entries)), entries);
  EXPECT_EQ(deploy::parseArrangedList(deploy::formatArrangedList(entries))->entries, entries);
}

// --- loading, testing, refreshing and switching

// A port that listens for the time of the test.
class Listener {
 public:
  // Binds loopback with port 0 so the system picks a free port, then reads the chosen port back
  // with getsockname. The socket only has to accept connections for the speed test to reach it.
  Listener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 16);
    socklen_t length = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
    m_port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(m_fd); }
  int port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

// Each test gets its own install tree in a temp directory. The lists share loginResult and both
// index counters with the test through atomics, because the speed test may finish on another
// thread.
struct ServerListsFixture : ::testing::Test {
  TempDir dir;
  shell::InstallPaths paths = shell::InstallPaths::fromRoot(dir.path());
  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  RecordingMessageBox box;
  std::atomic<int> loginResult{0};
  std::atomic<int> indexAnalog{-1};
  std::atomic<int> indexLive{-1};
  std::mutex launchMutex;
  std::vector<std::string> launches;
  // updateChecks counts direct update-check calls; updateMessages counts StartUpdateCheck messages
  // posted to the hub. Tests tell the two paths apart by these counts.
  int updateChecks = 0;
  int updateMessages = 0;
  std::shared_ptr<RecordingLogin> login = std::make_shared<RecordingLogin>();
  std::shared_ptr<deploy::ServerLists> lists;
  Listener server;
  // Uses the same key that SetUp writes into Config.ini, so files written here can be read by the
  // lists.
  shell::EncryptedTextFile container{*platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex)};

  // The directories and Config.ini must exist before the lists are created.
  void SetUp() override {
    for (const char* d : {"bin", "test", "usr"}) std::filesystem::create_directories(dir.path() + "/" + d);
    dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
    // Routes the speed-test result back into the lists; this only runs while the hub is
    // dispatching, which waitForFills does.
    hub.on(platform::Msg::SpeedTestDone, [this](const platform::Message& m) {
      lists->onSpeedTestDone(*m.payload<deploy::LoginWindowRef>()->login);
      return 0;
    });
    hub.on(platform::Msg::StartUpdateCheck, [this](const platform::Message&) {
      ++updateMessages;
      return 0;
    });
    // The launch callback runs the speed test in this process with the same argument string, so
    // the arranged list is really written.
    lists = deploy::ServerLists::create(
        deploy::ServerLists::Deps{hub, box, paths, loginResult, indexAnalog, indexLive,
                                  // The speed-test program itself, run in this process.
                                  [this](const std::string& program, const std::string& argument) {
                                    {
                                      std::lock_guard lock(launchMutex);
                                      launches.push_back(program + " " + argument);
                                    }
                                    std::ostringstream err;
                                    deploy::runSpeedTest(argument, err);
                                  },
                                  [this](gateway::ILogin&) { ++updateChecks; }});
  }
  // Waits up to ten seconds for background work to end before the fixture's members are destroyed.
  void TearDown() override { lists->finish(10s); }

  shell::AppConfig config() const { return shell::AppConfig(paths.binDir + "Config.ini"); }
  std::string binList(bool live) const { return deploy::installedListPath(paths, live); }
  std::string arranged(bool live) const { return deploy::arrangedListPath(paths, live); }
  void installList(bool live, const std::vector<ServerEntry>& entries) {
    container.writeEncryptedText(binList(live), deploy::formatInstalledList(entries));
  }
  std::string readArranged(bool live) {
    std::string text;
    container.readEncryptedText(arranged(live), text);
    return text;
  }
  std::vector<std::string> launchList() {
    std::lock_guard lock(launchMutex);
    return launches;
  }
  // Mode 1 is the thorough test and mode 0 the quick one. The argument lists the mode, the
  // installed list and the arranged list, separated by ';'.
  std::string expectedLaunch(bool live, int mode) const {
    return paths.testDir + "pingwell " + std::to_string(mode) + ";" + binList(live) + ";" + arranged(live);
  }
  // Keeps dispatching hub messages until the window has been filled n times, so a background
  // SpeedTestDone gets delivered.
  bool waitForFills(int n) {
    return hub.waitDispatching([&] { return login->read([&] { return login->fills >= n; }); }, 10s);
  }
};

// Without clearNeedTest, the analog mode still needs its first test, so load runs the thorough
// test before reading. The launch list is checked right after load returns.
TEST_F(ServerListsFixture, FirstStartRunsTheThoroughTestBeforeReadingAndAsksForTheUpdateCheck) {
  installList(false, {{"s1", "本地", "127.0.0.1:" + std::to_string(server.port())}});
  indexAnalog = 0;
  lists->load(login);

  EXPECT_EQ(launchList(), std::vector<std::string>{expectedLaunch(false, 1)});
  // Only the analog flag is cleared; live trading keeps its first-use flag.
  EXPECT_EQ(config().needTest(false), 0);
  EXPECT_EQ(config().needTest(true), 1);
  EXPECT_EQ(login->labels, std::vector<std::string>{"本地"});
  EXPECT_EQ(login->selected, 0);
  EXPECT_EQ(login->progress, 0);
  // On this path the update check is requested with a message, not called directly.
  EXPECT_EQ(updateMessages, 1);
  EXPECT_EQ(loginResult, -2);
  EXPECT_EQ(lists->connectionTexts(), std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
}

// The first-test flag is cleared but no arranged list exists, so a quick test runs in the
// background.
TEST_F(ServerListsFixture, MissingArrangedListRunsTheQuickTestThenShowsTheListAndStartsTheUpdateCheck) {
  config().clearNeedTest(false);
  installList(false, {{"s1", "甲", "127.0.0.1:" + std::to_string(server.port())}});
  // 3 is past the one-entry list, so the selection falls back to 0 and the stored index is reset
  // to 0.
  indexAnalog = 3;
  lists->startLoad(login);  // on a thread of its own, as the shown handler does

  ASSERT_TRUE(waitForFills(1));
  EXPECT_EQ(launchList(), std::vector<std::string>{expectedLaunch(false, 0)});
  EXPECT_EQ(login->status, deploy::kTestingText);
  // Only the disable is recorded; re-enabling is left to the update check.
  EXPECT_EQ(login->calls, std::vector<std::string>{"disable"});  // the update check enables it
  EXPECT_EQ(login->labels, std::vector<std::string>{"甲"});
  EXPECT_EQ(login->selected, 0);
  EXPECT_EQ(indexAnalog, 0);
  EXPECT_EQ(updateChecks, 1);
  EXPECT_EQ(updateMessages, 0);
  EXPECT_TRUE(box.texts().empty());
}

// The arranged list is backdated one hour, so the installed list counts as newer and the thorough
// test runs again.
TEST_F(ServerListsFixture, AnInstalledListNewerThanTheArrangedOneIsTestedAgain) {
  // The sandbox moved: the arranged list still names the old port, the
  // installed list (written afterwards) the new one.
  config().clearNeedTest(false);
  container.writeEncryptedText(arranged(false), "[ArrangeNetwork]\ns1,旧:127.0.0.1:1\n");
  std::filesystem::last_write_time(arranged(false),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  installList(false, {{"s1", "新", "127.0.0.1:" + std::to_string(server.port())}});
  lists->load(login);
  EXPECT_EQ(launchList(), std::vector<std::string>{expectedLaunch(false, 1)});
  EXPECT_EQ(login->labels, std::vector<std::string>{"新"});
  EXPECT_EQ(lists->connectionTexts(), std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});

  // Once renewed, the next start reads it without a test.
  lists->load(login);
  // The renewed arranged list is now newer, so the second load launches nothing more.
  EXPECT_EQ(launchList().size(), 1u);
}

// Three failures in one test, each checked against the latest shown message.
TEST_F(ServerListsFixture, ListFailuresShowTheirMessages) {
  config().clearNeedTest(false);
  // Arranged list with a wrong first line.
  container.writeEncryptedText(arranged(false), "[Network]\nA,Fast:h:1\n");
  // Set to 1 beforehand, to show that a load failure resets it to -2.
  loginResult = 1;
  lists->load(login);
  EXPECT_EQ(box.texts(), std::vector<std::string>{deploy::kListWrongText});
  EXPECT_EQ(loginResult, -2);
  EXPECT_EQ(login->fills, 0);

  // No arranged list and no installed list: nothing to test.
  std::filesystem::remove(arranged(false));
  // Disabled first, to show that the missing-list path enables the window again.
  login->enabled = false;
  lists->load(login);
  EXPECT_EQ(box.texts().back(), deploy::kListMissingText);
  EXPECT_TRUE(login->enabled);
  EXPECT_TRUE(launchList().empty());

  // Refresh without an installed list.
  lists->refresh(login);
  EXPECT_EQ(box.texts().back(), deploy::kListDamagedText);
}

// Refresh runs the thorough test even though the first-test flag is still set. The window is
// re-enabled, and the update-check flag ends up set without any update check being made.
TEST_F(ServerListsFixture, RefreshRunsTheThoroughTestAndEnablesTheWindowWithoutUpdateCheck) {
  Listener other;
  installList(false, {{"s1", "甲", "127.0.0.1:" + std::to_string(server.port())},
                      {"s2", "乙", "127.0.0.1:" + std::to_string(other.port())}});
  lists->refresh(login);
  ASSERT_TRUE(waitForFills(1));
  EXPECT_EQ(launchList(), std::vector<std::string>{expectedLaunch(false, 1)});
  EXPECT_EQ(login->labels.size(), 2u);
  EXPECT_EQ(login->calls, std::vector<std::string>{"enable"});
  EXPECT_EQ(updateChecks, 0);
  EXPECT_TRUE(lists->updateCheckFlag());
}

// Switching stores the index of the mode being left, writes the market into Config.ini, and loads
// the other list using its own stored index.
TEST_F(ServerListsFixture, SwitchingTradingModeStoresTheIndexAndLoadsTheOtherListWithoutUpdateCheck) {
  config().clearNeedTest(false);
  container.writeEncryptedText(arranged(false), "[ArrangeNetwork]\nA,模拟:h:1\n");
  container.writeEncryptedText(arranged(true), "[ArrangeNetwork]\nR1,实盘一:h:2\nR2,实盘二:h:3\n");
  indexLive = 1;

  // The mode already shown: nothing happens.
  lists->switchTradingMode(login, 0, 5);
  // Switching to the mode already shown changes neither counter nor the config, and does not fill
  // the window.
  EXPECT_EQ(indexAnalog, -1);
  EXPECT_EQ(config().readString("trade", "market", "<none>"), "<none>");
  EXPECT_EQ(login->fills, 0);

  lists->switchTradingMode(login, 1, 0);
  EXPECT_EQ(indexAnalog, 0);  // the index of the mode left
  EXPECT_EQ(config().readString("trade", "market", ""), "real");
  EXPECT_TRUE(lists->isLive());
  // Live trading's first-use flag is still set, so the thorough test runs on the live paths.
  EXPECT_EQ(launchList(), std::vector<std::string>{expectedLaunch(true, 1)});  // first use of live trading
  EXPECT_EQ(login->labels, (std::vector<std::string>{"实盘一", "实盘二"}));
  // The selection comes from indexLive, which the test set to 1 beforehand.
  EXPECT_EQ(login->selected, 1);
  EXPECT_EQ(updateMessages, 0);
  EXPECT_FALSE(lists->updateCheckFlag());

  // Switching back stores the live index (1) and reads the analog list without a test, since its
  // flag is cleared.
  lists->switchTradingMode(login, 0, 1);
  EXPECT_EQ(indexLive, 1);
  EXPECT_EQ(config().readString("trade", "market", ""), "analog");
  EXPECT_EQ(login->labels, std::vector<std::string>{"模拟"});
  EXPECT_EQ(login->selected, 0);
}

// The live flag is cleared and there is no live arranged list, so the switch starts a quick test
// in the background. Without an update check, that test must enable the window itself.
TEST_F(ServerListsFixture, AfterASwitchTheBackgroundTestEnablesTheWindowItself) {
  config().clearNeedTest(true);
  installList(true, {{"r", "实盘", "127.0.0.1:" + std::to_string(server.port())}});
  lists->switchTradingMode(login, 1, -1);
  EXPECT_EQ(login->status, "");  // no testing text without the update check
  ASSERT_TRUE(waitForFills(1));
  EXPECT_EQ(launchList(), std::vector<std::string>{expectedLaunch(true, 0)});
  EXPECT_EQ(login->calls, (std::vector<std::string>{"disable", "enable"}));
  EXPECT_EQ(updateChecks, 0);
  EXPECT_TRUE(lists->updateCheckFlag());
  // The quick test writes the arranged list in the formatted form: the header, then one line per
  // entry.
  EXPECT_EQ(readArranged(true), "[ArrangeNetwork]\nr,实盘:127.0.0.1:" + std::to_string(server.port()) + "\n");
}

}  // namespace
