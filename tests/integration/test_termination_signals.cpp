// SIGTERM and SIGINT end both clients in order at every stage: the windowed
// client at its start-up box and at the login window, the headless client
// while its console runs (what the console keeps survives the restart).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "sandbox/sandbox.h"
#include "tests/support/cli_child.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using velmora::testing::CliChild;
using velmora::testing::eventually;
using velmora::testing::TempDir;

namespace {

const std::string kVelmora = std::string(VELMORA_BINARY_DIR) + "/apps/velmora/velmora";
const std::string kCli = std::string(VELMORA_BINARY_DIR) + "/apps/velmora-cli/velmora-cli";

// The windowed client in an install tree of its own (it finds Config.ini
// beside its real path), on the offscreen platform.
class WindowedClient {
 public:
  WindowedClient(const TempDir& root, const std::string& config) {
    std::filesystem::create_directories(root.file("bin"));
    std::filesystem::create_directories(root.file("usr"));
    // A hard link where it can be (same file system), else a copy.
    std::error_code linked;
    std::filesystem::create_hard_link(kVelmora, root.file("bin/velmora"), linked);
    if (linked) std::filesystem::copy_file(kVelmora, root.file("bin/velmora"));
    root.write("bin/Config.ini", config);
    std::string program = root.file("bin/velmora");
    std::string state = root.file("state");
    m_pid = ::fork();
    if (m_pid == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~WindowedClient() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  bool running() { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
  // The exit code, or -1 when it did not end within `timeout`.
  int endWith(int signal, std::chrono::milliseconds timeout) {
    ::kill(m_pid, signal);
    int status = 0;
    if (!eventually([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeout)) return -1;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t m_pid = -1;
};

struct WindowCase {
  const char* name;
  const char* config;  // a start-up box without a container key
  int signal;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowedClientSignals : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowedClientSignals, EndInOrder) {
  if (!std::filesystem::exists(kVelmora)) GTEST_SKIP() << "built without the GUI program";
  TempDir root;
  WindowedClient client(root, GetParam().config);
  // Up to its box (its log says so); without server lists a box comes
  // first too, then the login window.
  ASSERT_TRUE(
      eventually([&] { return root.read("state/Velmora/velmora.log").find("box: ") != std::string::npos; }, 15s));
  ASSERT_TRUE(client.running());
  EXPECT_EQ(client.endWith(GetParam().signal, 10s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, WindowedClientSignals,
    ::testing::Values(WindowCase{"SigtermAtTheBadConfigBox", "[trade]\nmarket=analog\n", SIGTERM},
                      WindowCase{"SigintAtTheBadConfigBox", "[trade]\nmarket=analog\n", SIGINT},
                      WindowCase{
                          "SigtermAtTheMissingListBoxThenTheLoginWindow",
                          "[security]\nContainerKey=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n"
                          "[Update]\nUpdateListUrl=\n",
                          SIGTERM}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HeadlessClientSignals, SigtermWhileTheConsoleRunsEndsInOrderAndKeepsItsEdits) {
  velmora::sandbox::Sandbox sandbox;
  std::string error;
  ASSERT_TRUE(sandbox.start(velmora::testing::ephemeralSandboxOptions(5, 200), &error)) << error;
  TempDir root;
  velmora::testing::prepareInstallRoot(root);
  root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n");
  std::vector<std::string> args{
      "--root", root.path(), "--server",        "127.0.0.1:" + std::to_string(sandbox.ports().gateway),
      "--user", "operator",  "--password-stdin"};
  {
    CliChild client(kCli, args);
    client.send("operator123");
    ASSERT_TRUE(client.saw(R"({"customers":)"));
    // The boards a strategy names are known once the contract lists came.
    ASSERT_TRUE(eventually(
        [&] {
          client.send("strategy add 跟单 2 同向 市价 - 原油");
          return client.saw(R"({"cmd":"strategy","result":0,"id":0})", 300ms);
        },
        15s));
    client.send("console start");
    ASSERT_TRUE(client.saw(R"({"cmd":"console","result":0,"running":"1"})"));
    EXPECT_EQ(client.endWith(SIGTERM, 15s), 0);
  }
  CliChild again(kCli, args);
  again.send("operator123");
  ASSERT_TRUE(again.saw(R"({"customers":)"));
  again.send("strategies");
  EXPECT_TRUE(again.saw(R"({"strategies":[{"id":0,"name":"跟单",)"));
  again.quit();
  sandbox.stop();
}

}  // namespace
