// Every program answers --help and --version from the one parser and exits
// 64 on bad usage; the log is written and never holds a password, a digest
// or a key.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/crypto.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_child.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

// Runs each built program as a child through the shell and checks three things: that --version
// prints exactly the program's name and version line, that --help mentions --version, and that an
// unknown option ends with status 64. A program that is not built is skipped. A second test starts
// a sandbox and drives a command-line client through a login, an order and a password change, with
// its state folder pointed into a temporary root. It then reads the log the client left and
// searches it for the expected entries and for each secret.
struct Program {
  const char* name;
  const char* path;  // under the build folder
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const Program& c, std::ostream* os) {
  *os << c.name;
}

const Program kPrograms[] = {
    {"velmora", "apps/velmora/velmora"},
    {"velmora-cli", "apps/velmora-cli/velmora-cli"},
    {"velmora-tool", "apps/velmora-tool/velmora-tool"},
    {"velmora-sandbox", "sandbox/velmora-sandbox"},
    {"horavel", "apps/horavel/horavel"},
    {"velmora-update", "apps/velmora-update/velmora-update"},
    {"pingwell", "apps/pingwell/pingwell"},
};

struct Outcome {
  int code = -1;
  std::string out;
};

// The program with `args`, bounded by timeout(1) so that a program that
// waits instead of answering fails the test rather than hanging it.
Outcome runProgram(const std::string& program, const std::string& args) {
  // Qt is kept off any display by the offscreen platform, and stderr is dropped so only stdout is
  // compared. A program still running after 10 s is ended by timeout, which then exits with 124
  // and fails the status checks.
  std::string command = "QT_QPA_PLATFORM=offscreen timeout 10 '" + program + "' " + args + " 2>/dev/null";
  Outcome result;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
    int status = ::pclose(pipe);
    // A child ended by a signal gets -1. So does a failed popen, which also leaves the output
    // empty.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

class ProgramOptions : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramOptions, HelpVersionAndBadUsage) {
  std::string program = std::string(VELMORA_BINARY_DIR) + "/" + GetParam().path;
  if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built";
  Outcome version = runProgram(program, "--version");
  EXPECT_EQ(version.code, 0);
  // The whole of stdout must equal this one line, so any banner or extra output fails the check.
  EXPECT_EQ(version.out, std::string(GetParam().name) + " " + VELMORA_VERSION_TEXT + "\n");
  Outcome help = runProgram(program, "--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_EQ(runProgram(program, "--no-such-option").code, 64);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptions, ::testing::ValuesIn(kPrograms), [](const auto& test) {
  std::string name = test.param.name;
  // Test names may hold only letters, digits and underscores, so each '-' in the program name
  // becomes '_'.
  for (auto& c : name) c = c == '-' ? '_' : c;
  return name;
});

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ProgramLog, ASessionIsLoggedWithoutItsSecrets) {
  velmora::sandbox::Sandbox sandbox;
  std::string error;
  ASSERT_TRUE(sandbox.start(velmora::testing::ephemeralSandboxOptions(3, 100), &error)) << error;
  velmora::testing::TempDir root;
  velmora::testing::prepareInstallRoot(root);
  // The key written here is one of the secrets the log is later searched for.
  root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n");
  ::setenv("XDG_STATE_HOME", root.file("state").c_str(), 1);
  {
    // The client is scoped so that it has quit and is gone before the state variable is unset, the
    // sandbox stopped and the log read.
    velmora::testing::CliChild client(
        std::string(VELMORA_BINARY_DIR) + "/apps/velmora-cli/velmora-cli",
        {"--root", root.path(), "--server", "127.0.0.1:" + std::to_string(sandbox.ports().gateway), "--user", "demo",
         "--password-stdin"});
    // With --password-stdin, the password travels as the first line of input rather than as an
    // argument.
    client.send("demo123");
    ASSERT_TRUE(client.saw(R"({"event":"login","result":1)"));
    ASSERT_TRUE(client.saw(R"({"msg":11102,"role":3,"state":1})"));
    client.send("order CLN6 0 1 B M");
    EXPECT_TRUE(client.saw(R"("st":"Filled")"));
    client.send("password demo123 demo456");
    EXPECT_TRUE(client.saw(R"({"cmd":"password")"));
    client.quit();
  }
  ::unsetenv("XDG_STATE_HOME");
  sandbox.stop();

  std::string log = readAll(root.file("state/Velmora/velmora-cli.log"));
  EXPECT_NE(log.find("login of demo at 127.0.0.1"), std::string::npos) << log;
  EXPECT_NE(log.find("order B 1 CLN6 M"), std::string::npos) << log;
  EXPECT_NE(log.find("order reply ref "), std::string::npos) << log;
  // The old and the new password, their MD5 hex digests and the container key are each searched
  // for. Any one found fails the test and prints the log.
  for (const std::string& secret :
       {std::string("demo123"), std::string("demo456"), velmora::platform::crypto::md5Hex("demo123"),
        velmora::platform::crypto::md5Hex("demo456"), std::string(velmora::testing::kTestKeyHex)}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
  }
}

}  // namespace
