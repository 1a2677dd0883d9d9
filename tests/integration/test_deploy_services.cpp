// The update check, the updater and the usage report against the sandbox's
// deployment pages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "client/deploy/release_signature.h"
#include "client/deploy/update_check.h"
#include "client/deploy/updater.h"
#include "client/deploy/usage_report.h"
#include "platform/crypto.h"
#include "platform/process.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_child.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"

using namespace velmora;

namespace {

// Records what the update check shows on the login screen. enableInput, setProgress and showStatus
// lock m_mutex, so calls that arrive from another thread do not race with each other; the other
// overrides ignore their calls.
class RecordingLogin final : public gateway::ILogin {
 public:
  void selectServer(int) override {}
  void bindTradingModeHandler(TradingModeHandler) override {}
  void enableInput(bool on) override {
    std::lock_guard lock(m_mutex);
    enabled = on;
  }
  void setProgress(int position) override {
    std::lock_guard lock(m_mutex);
    progress = position;
  }
  void showStatus(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    statuses.push_back(text);
  }
  void fillServerList(const std::vector<std::string>&) override {}
  void bindLoginHandler(LoginHandler) override {}
  void bindRefreshHandler(RefreshHandler) override {}
  void bindEmptyHandler(EmptyHandler) override {}
  void returnToInput() override {}
  void endAfterSuccess() override {}

  // The recorded fields are public and are read without the lock, so tests read them only after
  // the check has finished, as after join() or run().
  std::mutex m_mutex;
  bool enabled = false;
  int progress = 0;
  std::vector<std::string> statuses;
};

// Runs a sandbox whose deployment pages serve the files written to m_release, and lays out m_root
// as an installation with bin, update, usr and test folders. TearDown stops the sandbox even when
// a test already stopped it.
class DeployAgainstSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_release.path());
    sandbox::Options options;
    // Port 0 in every field; base() reads the soap port actually in use from ports(), so tests
    // never depend on a fixed port.
    options.gatewayPort = options.adminPort = options.basePort = options.soapPort = 0;
    options.simIntervalMs = 0;
    options.stateDir.clear();
    options.releaseDir = m_release.path();
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    for (const char* d : {"bin", "update", "usr", "test"}) std::filesystem::create_directories(m_root.file(d));
  }
  void TearDown() override { m_sandbox.stop(); }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(m_sandbox.ports().soap); }
  std::string listUrl() const { return base() + "/update/UpdateList.ini"; }

  velmora::testing::TempDir m_release;
  velmora::testing::TempDir m_root;
  sandbox::Sandbox m_sandbox;
};

// One update-check scenario: the served and installed lists, whether the server is stopped before
// the check, and the expected last status, final input state and whether the updater launcher was
// called.
struct CheckCase {
  const char* name;
  const char* remoteList;  // nullptr: the list is not there (404)
  const char* localList;
  bool serverDown;
  const char* text;
  bool enabled;
  bool launched;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class UpdateChecks : public DeployAgainstSandbox, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(UpdateChecks, ShowTheOutcomeAndStartTheUpdaterOnlyForANewerRelease) {
  const auto& c = GetParam();
  // With no remote list nothing is written, so the page answers 404.
  if (c.remoteList) m_release.write("UpdateList.ini", c.remoteList);
  if (c.localList) m_root.write("update/UpdateList.ini", c.localList);
  // The address is built while the sandbox runs, so in the ServerDown case it still names the port
  // that has just been closed.
  std::string url = listUrl();
  if (c.serverDown) m_sandbox.stop();
  bool launched = false;
  // The launcher only records that it was called and returns an empty UpdaterProcess, so no real
  // updater is started.
  deploy::UpdateCheck check({url, m_root.file("update/UpdateList.ini"), m_root.path(),
                             [&] {
                               launched = true;
                               return std::optional<deploy::UpdaterProcess>(deploy::UpdaterProcess{});
                             },
                             nullptr, 0});
  RecordingLogin login;
  // start() followed by join(): the login fields are read only once the check is over.
  check.start(login);
  check.join();
  ASSERT_FALSE(login.statuses.empty());
  EXPECT_EQ(login.statuses.front(), deploy::kCheckingText);
  EXPECT_EQ(login.statuses.back(), c.text);
  EXPECT_EQ(login.enabled, c.enabled);
  EXPECT_EQ(launched, c.launched);
  // When the list was fetched, the check must leave a copy of it in m_root as VelmoraUpdate.ini,
  // rebuilt here from splitLines with one "\n" after each line.
  if (!c.serverDown && c.remoteList) {
    // The copy in the temporary folder: every line, one "\n" after each.
    std::string copy;
    for (const auto& line : deploy::splitLines(c.remoteList)) copy += line + "\n";
    EXPECT_EQ(m_root.read("VelmoraUpdate.ini"), copy);
  }
}

// Newer: remote 12 against local 11, so the updater is launched and input stays off. NoLocalList:
// even version 1 counts as newer when nothing is installed. TwoVersionLinesLastCounts: the later
// line gives 11, equal to local, so no launch.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateChecks,
    ::testing::Values(
        CheckCase{"Newer", "[update]\nVersion=12\n", "Version=11\n", false, deploy::kNewUpdateText, false, true},
        CheckCase{"Same", "Version=11\n", "Version=11\n", false, deploy::kUpToDateText, true, false},
        CheckCase{"Older", "Version=10\n", "Version=11\n", false, deploy::kUpToDateText, true, false},
        CheckCase{"NoLocalList", "Version=1\n", nullptr, false, deploy::kNewUpdateText, false, true},
        CheckCase{"TwoVersionLinesLastCounts", "Version=12\nVersion=11\n", "Version=11\n", false, deploy::kUpToDateText,
                  true, false},
        CheckCase{"ListMissing", nullptr, "Version=11\n", false, deploy::kUpdateServerFailedText, true, false},
        CheckCase{"ServerDown", "Version=12\n", "Version=11\n", true, deploy::kUpdateServerFailedText, true, false}),
    [](const auto& test) { return std::string(test.param.name); });

// run() checks in the calling thread; an empty address must end like a failed server, with input
// enabled.
TEST_F(DeployAgainstSandbox, AnEmptyAddressFailsTheCheck) {
  deploy::UpdateCheck check({"", m_root.file("update/UpdateList.ini"), m_root.path(),
                             [] { return std::optional<deploy::UpdaterProcess>(deploy::UpdaterProcess{}); }, nullptr,
                             0});
  RecordingLogin login;
  check.run(login);
  EXPECT_EQ(login.statuses.back(), deploy::kUpdateServerFailedText);
  EXPECT_TRUE(login.enabled);
}

// After the updater refuses version 12, a second check of the same version must not launch it
// again and shows kUpdateTriedText instead, while input stays enabled both times.
TEST_F(DeployAgainstSandbox, AnUpdaterThatGivesUpShowsWhyAndTheSameVersionIsNotTriedAgain) {
  m_release.write("UpdateList.ini", "Version=12\n");
  m_root.write("update/UpdateList.ini", "Version=11\n");
  int launches = 0;
  deploy::UpdateCheck check({listUrl(), m_root.file("update/UpdateList.ini"), m_root.path(),
                             [&]() -> std::optional<deploy::UpdaterProcess> {
                               ++launches;
                               // An updater that refuses the release: exit code 3.
                               int out[2];
                               if (::pipe(out) != 0) return std::nullopt;
                               pid_t pid = ::fork();
                               if (pid == 0) ::_exit(deploy::kUpdateRefused);
                               ::close(out[1]);
                               return deploy::UpdaterProcess{pid, out[0]};
                             },
                             nullptr, 0});
  RecordingLogin login;
  check.run(login);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(login.statuses.back(), deploy::updaterFailureText(deploy::kUpdateRefused));
  EXPECT_TRUE(login.enabled);  // the installed version logs in
  check.run(login);
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(login.statuses.back(), deploy::kUpdateTriedText);
  EXPECT_TRUE(login.enabled);
}

// A signed release of version 12 whose bin/velmora is `content`.
class Updater : public DeployAgainstSandbox {
 protected:
  // Each test gets a fresh key pair: the second half, the public key, is installed under update/,
  // and the first half signs lists in publish(). ServerList_analog.ini stands for a setting that
  // an update must keep.
  void SetUp() override {
    DeployAgainstSandbox::SetUp();
    m_keys = *deploy::makeSigningKeys();
    m_root.write("update/UpdatePublicKey.pem", m_keys.second);
    m_root.write("bin/Config.ini", "[Update]\nUpdateListUrl=" + listUrl() + "\n");
    m_root.write("bin/velmora", "old program");
    m_root.write("bin/ServerList_analog.ini", "kept");
    m_root.write("update/UpdateList.ini", "Version=11\n");
  }

  // Packs bin/velmora and an update list naming packagedVersion into velmora-12.tar.gz in the
  // served folder, and returns the archive's bytes so callers can hash them. The file name stays
  // velmora-12 even when packagedVersion differs.
  std::string makePackage(const std::string& content, int packagedVersion = 12) {
    velmora::testing::TempDir tree;
    std::filesystem::create_directories(tree.file("bin"));
    std::filesystem::create_directories(tree.file("update"));
    tree.write("bin/velmora", content);
    tree.write("update/UpdateList.ini", "Version=" + std::to_string(packagedVersion) + "\n");
    auto rc = platform::process::run("/bin/tar",
                                     {"-czf", m_release.file("velmora-12.tar.gz"), "-C", tree.path(), "bin", "update"});
    EXPECT_EQ(rc, 0);
    return m_release.read("velmora-12.tar.gz");
  }

  // The signature covers exactly `list`; writing UpdateList.ini again afterwards leaves the old
  // .sig in place.
  void publish(const std::string& list, const std::string& signingKey) {
    m_release.write("UpdateList.ini", list);
    m_release.write("UpdateList.ini.sig", *deploy::signList(signingKey, list));
  }

  // --no-start keeps the updater from starting the program afterwards; -1 stands for a run that
  // gave no exit code.
  int runUpdater() {
    auto rc = platform::process::run(std::string(VELMORA_BINARY_DIR) + "/apps/velmora-update/velmora-update",
                                     {"--root", m_root.path(), "--no-start"});
    return rc.value_or(-1);
  }

  std::pair<std::string, std::string> m_keys;
};

TEST_F(Updater, AVerifiedReleaseReplacesTheProgramsAndKeepsTheSettings) {
  std::string package = makePackage("new program");
  publish("Version=12\nPackage=velmora-12.tar.gz\nSHA256=" + platform::crypto::sha256Hex(package) + "\n", m_keys.first);
  EXPECT_EQ(runUpdater(), deploy::kUpdateDone);
  EXPECT_EQ(m_root.read("bin/velmora"), "new program");
  EXPECT_EQ(m_root.read("bin/ServerList_analog.ini"), "kept");
  EXPECT_EQ(m_root.read("bin/Config.ini"), "[Update]\nUpdateListUrl=" + listUrl() + "\n");
  EXPECT_EQ(deploy::localUpdateVersion(m_root.file("update/UpdateList.ini")), 12);
  EXPECT_EQ(m_root.read("update/UpdatePublicKey.pem"), m_keys.second);
  // Nothing of the work is left beside the installation.
  for (const auto& entry : std::filesystem::directory_iterator(m_root.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".update")) << entry.path();
  }
}

TEST_F(Updater, WaitsForARunningSessionInsteadOfEndingIt) {
  std::string package = makePackage("new program");
  publish("Version=12\nPackage=velmora-12.tar.gz\nSHA256=" + platform::crypto::sha256Hex(package) + "\n", m_keys.first);
  // A quote-only server on the sandbox gateway and a container key let the CLI session log in,
  // giving the updater a running session to wait for.
  m_root.write("bin/Config.ini", "[Update]\nUpdateListUrl=" + listUrl() + "\n[login]\nQuoteOnlyServer=127.0.0.1:" +
                                     std::to_string(m_sandbox.ports().gateway) +
                                     ":QX27PLWNTA4K\n[security]\nContainerKey=" + velmora::testing::kTestKeyHex + "\n");
  // launchInstalledUpdater is given the update/ folder, so the updater program is placed there.
  std::filesystem::copy_file(std::string(VELMORA_BINARY_DIR) + "/apps/velmora-update/velmora-update",
                             m_root.file("update/velmora-update"));
  ::setenv("XDG_DATA_HOME", m_root.file("data").c_str(), 1);
  velmora::testing::CliChild session(std::string(VELMORA_BINARY_DIR) + "/apps/velmora-cli/velmora-cli",
                                     {"--root", m_root.path(), "--quote-only"});
  ASSERT_TRUE(session.saw(R"({"event":"login","result":1)"));

  // Started as the client starts it; it stages the release, then waits.
  auto updater = deploy::launchInstalledUpdater(m_root.file("update/"));
  ASSERT_TRUE(updater);
  std::string said;
  char buffer[64];
  // Reads the updater's output until "staged\n" appears or the pipe ends or fails.
  for (ssize_t n;
       said.find("staged\n") == std::string::npos && (n = ::read(updater->output, buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(updater->output);
  ASSERT_NE(said.find("staged\n"), std::string::npos);
  // After 300 ms the updater must still be running (waitpid with WNOHANG returns 0), the session
  // must still answer, and the old program must still be in place.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(::waitpid(updater->pid, nullptr, WNOHANG), 0) << "the updater did not wait";
  session.send("connections");
  EXPECT_TRUE(session.saw(R"("cmd":"connections")")) << "the session was ended";
  EXPECT_EQ(m_root.read("bin/velmora"), "old program");

  // Once the session quits, the waiting updater must finish and install the new program.
  session.quit();
  EXPECT_EQ(platform::process::wait(updater->pid), deploy::kUpdateDone);
  EXPECT_EQ(m_root.read("bin/velmora"), "new program");
}

TEST_F(Updater, APackagedInstallationIsLeftToThePackageManager) {
  std::string package = makePackage("new program");
  publish("Version=12\nPackage=velmora-12.tar.gz\nSHA256=" + platform::crypto::sha256Hex(package) + "\n", m_keys.first);
  // The mark file's presence makes the updater stop with kUpdatePackaged and leave bin/velmora as
  // it was.
  m_root.write(std::string("update/") + deploy::kPackageManagedMark, "apt\n");
  EXPECT_EQ(runUpdater(), deploy::kUpdatePackaged);
  EXPECT_EQ(m_root.read("bin/velmora"), "old program");
}

// One way a release must be refused; packagedVersion defaults to the listed 12, so only the last
// case makes the package disagree with the list.
struct RefusalCase {
  const char* name;
  bool wrongDigest;
  bool wrongKey;
  bool tamperedAfterSigning;
  int packagedVersion = 12;  // what the package's own update list says
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class UpdaterRefusals : public Updater, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal must leave the old program and the installed version 11 in place.
TEST_P(UpdaterRefusals, LeaveTheInstallationUntouched) {
  const auto& c = GetParam();
  std::string package = makePackage("evil program", c.packagedVersion);
  std::string digest =
      c.wrongDigest ? platform::crypto::sha256Hex("something else") : platform::crypto::sha256Hex(package);
  std::string list = "Version=12\nPackage=velmora-12.tar.gz\nSHA256=" + digest + "\n";
  publish(list, c.wrongKey ? deploy::makeSigningKeys()->first : m_keys.first);
  // The served list gains a line the signature does not cover.
  if (c.tamperedAfterSigning) m_release.write("UpdateList.ini", list + "Note=changed\n");
  EXPECT_EQ(runUpdater(), deploy::kUpdateRefused);
  EXPECT_EQ(m_root.read("bin/velmora"), "old program");
  EXPECT_EQ(deploy::localUpdateVersion(m_root.file("update/UpdateList.ini")), 11);
}

// PackageCarriesAnotherVersion: the list and its signature say 12, but the package's own list says
// 11.
INSTANTIATE_TEST_SUITE_P(Releases, UpdaterRefusals,
                         ::testing::Values(RefusalCase{"WrongDigest", true, false, false},
                                           RefusalCase{"SignedByAnotherKey", false, true, false},
                                           RefusalCase{"ListChangedAfterSigning", false, false, true},
                                           RefusalCase{"PackageCarriesAnotherVersion", false, false, false, 11}),
                         [](const auto& test) { return std::string(test.param.name); });

// Each report object is used inside its own scope, and the sandbox is queried only after that
// scope ends.
TEST_F(DeployAgainstSandbox, OneStartReportsOnceWithTheMarkAndNoAdapterReportsNothing) {
  std::string host = "127.0.0.1:" + std::to_string(m_sandbox.ports().soap);
  {
    // The adapter flagged true is left out; the report carries eth0's address as twelve hex
    // digits, "p:001A2B3C4D5E".
    deploy::UsageReport report(host, [] {
      return std::vector<deploy::Adapter>{{"lo", true, {0, 0, 0, 0, 0, 0}},
                                          {"eth0", false, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}};
    });
    report.start();
  }
  EXPECT_EQ(m_sandbox.admin("statistics"), "ok p:001A2B3C4D5E");
  {
    // Only a flagged adapter and an empty host: neither run may add anything, so the statistics
    // still show only the first report.
    deploy::UsageReport report(host, [] { return std::vector<deploy::Adapter>{{"lo", true, {0, 0, 0, 0, 0, 0}}}; });
    report.start();
  }
  {
    deploy::UsageReport off("", [] { return std::vector<deploy::Adapter>{{"eth0", false, {1, 2, 3, 4, 5, 6}}}; });
    off.start();
  }
  EXPECT_EQ(m_sandbox.admin("statistics"), "ok p:001A2B3C4D5E");
}

}  // namespace
