// The headless client fed what a careless script feeds it: install roots that
// are not, open password files, bytes that are not UTF-8, megabyte lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "apps/velmora-cli/json_lines.h"
#include "platform/utf8.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/cli_test_timings.h"
#include "tests/support/eventually.h"
#include "tests/support/line_streams.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using velmora::testing::eventually;
using velmora::testing::LineFeed;
using velmora::testing::LineSink;
using velmora::testing::TempDir;

namespace {

// The UTF-8 bytes of U+FFFD. As the table in BytesThatAreNotUtf8AreReplacedNeverDropped shows, the
// JSON writers put one in for each byte that cannot stay, so a two-byte cut sequence gives two.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// An install root (bin/Config.ini) and a sandbox it may point at.
class CliBadInput : public ::testing::Test {
 protected:
  // The install root gets only a [security] ContainerKey, so every server the client reaches comes
  // from --server on the command line.
  void SetUp() override {
    velmora::sandbox::Options options = velmora::testing::ephemeralSandboxOptions(0, 3600000);
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    velmora::testing::prepareInstallRoot(m_root);
    m_root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n");
  }

  void TearDown() override {
    if (m_client.joinable()) {
      m_in.push("quit");
      m_in.close();
      m_client.join();
    }
  }

  // The gateway port is known only after the sandbox has started, so it is read from the sandbox
  // on each call.
  std::string server() const { return "127.0.0.1:" + std::to_string(m_sandbox.ports().gateway); }

  // Runs the client to its end with `input` on stdin; the exit status.
  int runToEnd(const std::vector<std::string>& args, const std::string& input = "") {
    // Input comes from a fixed string, so the client sees end of input after it and returns its
    // exit status on the calling thread.
    std::istringstream in(input);
    return velmora::cli::runCli(args, in, m_out.stream(), m_err.stream(), velmora::testing::cliTestTimings());
  }

  void start(const std::vector<std::string>& args) {
    // args is captured by copy because the thread outlives this call.
    m_client = std::thread([this, args] {
      m_exit =
          velmora::cli::runCli(args, m_in.stream(), m_out.stream(), m_err.stream(), velmora::testing::cliTestTimings());
    });
  }

  // Polls the output until some line has the text, then returns the last such line. An empty
  // result means eventually's default wait ran out.
  std::string lineWith(const std::string& text) {
    std::string found;
    eventually([&] {
      for (const auto& line : m_out.lines()) {
        if (line.find(text) != std::string::npos) found = line;
      }
      return !found.empty();
    });
    return found;
  }

  velmora::sandbox::Sandbox m_sandbox;
  TempDir m_root;
  TempDir m_elsewhere;
  LineFeed m_in;
  LineSink m_out;
  LineSink m_err;
  std::thread m_client;
  int m_exit = -1;
};

}  // namespace

// Each bad root or password file must fail with exit 64, exactly one error line on stderr and
// nothing on stdout. After all cases, the admin answer "ok 0" shows that no session reached the
// sandbox.
TEST_F(CliBadInput, RootsThatAreNotInstallRootsExit64BeforeAnyLogin) {
  m_elsewhere.write("file", "x");
  // A folder named Config.ini makes the root look right by name while failing the check for a
  // file.
  std::filesystem::create_directories(m_elsewhere.path() + "/bin/Config.ini");
  const std::string none = m_elsewhere.path() + "/none";
  const std::string file = m_elsewhere.path() + "/file";
  // bin exists as a folder, made by the line above, but holds no bin/Config.ini beneath it.
  const std::string bare = m_elsewhere.path() + "/bin";  // a folder without bin/Config.ini
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--root", none, "--quote-only"}, "--root " + none + " is not a folder"},
      {{"--root", file, "--quote-only"}, "--root " + file + " is not a folder"},
      {{"--root", bare, "--quote-only"}, "--root " + bare + " is not an install root: it has no bin/Config.ini"},
      {{"--root", m_elsewhere.path(), "--quote-only"},  // bin/Config.ini is a folder there
       "--root " + m_elsewhere.path() + " is not an install root: it has no bin/Config.ini"},
      {{"--root", none, "--server", server(), "--user", "demo", "--password-stdin"},
       "--root " + none + " is not a folder"},
      {{"--root", m_root.path(), "--server", server(), "--user", "demo", "--password-file", none},
       "cannot read the password file " + none},
  };
  for (const auto& c : cases) {
    LineSink out;
    LineSink err;
    // stdin holds a password, so the --password-stdin case fails on the root and not on a missing
    // password.
    std::istringstream in("demo123\n");
    EXPECT_EQ(velmora::cli::runCli(c.args, in, out.stream(), err.stream(), velmora::testing::cliTestTimings()), 64)
        << c.error;
    EXPECT_EQ(err.lines(), std::vector<std::string>{"velmora-cli: " + c.error});
    EXPECT_TRUE(out.lines().empty()) << c.error;
  }
  EXPECT_EQ(m_sandbox.admin("sessions"), "ok 0");
}

// A 0644 password file still logs in (exit 0, login result 1) but warns with its mode. After chmod
// 600, a second run must print no warning.
TEST_F(CliBadInput, APasswordFileOthersCanReadIsUsedWithAWarning) {
  m_root.write("password", "demo123\n");
  const std::string path = m_root.file("password");
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(runToEnd({"--root", m_root.path(), "--server", server(), "--user", "demo", "--password-file", path}), 0);
  EXPECT_TRUE(m_out.contains(R"({"event":"login","result":1,)"));
  EXPECT_TRUE(m_err.contains("velmora-cli: warning: the password file " + path +
                             " is open to other users (mode 0644); chmod 600 it"));

  // A fresh sink, so the warning from the first run cannot satisfy the check below.
  LineSink err;
  ::chmod(path.c_str(), 0600);
  // Empty stdin: the password comes from the file, and the client ends at end of input.
  std::istringstream none;
  velmora::cli::runCli({"--root", m_root.path(), "--server", server(), "--user", "demo", "--password-file", path}, none,
                       m_out.stream(), err.stream(), velmora::testing::cliTestTimings());
  EXPECT_FALSE(err.contains("warning"));
}

TEST(CliJson, BytesThatAreNotUtf8AreReplacedNeverDropped) {
  const std::string r = kReplacement;
  // Each pair is an input and its expected text. Invalid input is replaced byte by byte: the two
  // bytes of an overlong slash give two replacements, a surrogate's three give three, and a
  // four-byte sequence above U+10FFFF gives four.
  const std::pair<std::string, std::string> table[] = {
      {"a\xff"
       "b",
       "a" + r + "b"},                                           // a byte that never starts a sequence
      {"\xE4\xB8", r + r},                                       // a sequence cut short
      {"\xC0\xAF", r + r},                                       // an overlong "/"
      {"\xED\xA0\x80", r + r + r},                               // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},                       // past U+10FFFF
      {"中文 \xF0\x9F\x98\x80 ok", "中文 \xF0\x9F\x98\x80 ok"},  // valid: unchanged
  };
  // Both JSON writers are checked, the error line and a command field value, so the repair holds
  // wherever text is echoed.
  for (const auto& [input, repaired] : table) {
    EXPECT_EQ(velmora::cli::errorJson("unknown command " + input),
              R"({"error":"unknown command )" + repaired + R"("})");
    EXPECT_EQ(velmora::cli::commandJson("order", -3, {{"cid", input}}),
              R"({"cmd":"order","result":-3,"cid":")" + repaired + R"("})");
  }
}

TEST(CliJson, AnEchoIsCutBetweenCharacters) {
  // prefix takes a byte budget and never splits a character. In "a中文" the first CJK character
  // spans bytes 1 to 3, so a budget of 2 gives "a" and 4 gives "a中". A budget past the end returns
  // the whole text.
  EXPECT_EQ(velmora::platform::utf8::prefix("a中文", 2), "a");
  EXPECT_EQ(velmora::platform::utf8::prefix("a中文", 4), "a中");
  EXPECT_EQ(velmora::platform::utf8::prefix("abc", 8), "abc");
}

TEST_F(CliBadInput, MegabyteLinesAreRefusedAndEchoedShort) {
  start({"--root", m_root.path(), "--server", server(), "--user", "demo", "--password-stdin"});
  m_in.push("demo123");
  // Login is confirmed by the role-3 state line first, so the lines that follow are answers to
  // commands and not login errors.
  ASSERT_FALSE(lineWith(R"({"msg":11102,"role":3,"state":1})").empty());

  // 1 << 20 is 1,048,576 bytes. The echo expected below keeps "frob", 60 of the x's and an
  // ellipsis.
  m_in.push("frob" + std::string(1 << 20, 'x'));
  // Two bytes that start no UTF-8 sequence, so the unknown-command echo shows two replacement
  // characters.
  m_in.push("\xff\xfe");
  // An order whose code is a megabyte long is refused with result -3, and its cid is echoed short.
  m_in.push("order " + std::string(1 << 20, 'C') + " 1 1 B M");
  m_in.push("order CLN6 0 1 B M");
  EXPECT_EQ(lineWith("unknown command frob"), R"({"error":"unknown command frob)" + std::string(60, 'x') + R"(…"})");
  EXPECT_EQ(lineWith("unknown command \xEF"),
            R"({"error":"unknown command )" + std::string(kReplacement) + kReplacement + R"("})");
  // rfind(prefix, 0) == 0 checks that the found line starts with the -3 result followed by a cid
  // field.
  EXPECT_EQ(lineWith(R"({"cmd":"order","result":-3,)").rfind(R"({"cmd":"order","result":-3,"cid":")", 0), 0u);
  // The refused order sent nothing: the next one is served as usual.
  EXPECT_FALSE(lineWith(R"({"cmd":"order","result":0,)").empty());
  EXPECT_FALSE(lineWith(R"("st":"Filled")").empty());
  // Its 11119 line repeats the code as short as the error lines do.
  EXPECT_FALSE(lineWith(R"({"msg":11119,"code":")" + std::string(64, 'C') + R"(…","price":"1")").empty());
  // No output line may reach 4096 bytes, so neither megabyte line was echoed whole. A failure
  // prints only the first 80 bytes of the line.
  for (const auto& line : m_out.lines()) EXPECT_LT(line.size(), 4096u) << line.substr(0, 80);
}
