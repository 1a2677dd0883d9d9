/*
 * Drives the command-line tool through runTool, passing arguments and stdin text and capturing
 * stdout, stderr and the exit status. ToolFolder gives each test a temporary folder with a
 * Config.ini holding the test key, plus a subfolder used wherever a file is expected. Sparse files
 * give inputs past the size caps without writing their bytes. The tests cover round trips through
 * files and stdio, the single stderr line and exit status of each failure (64 for usage mistakes),
 * the largest text allowed, and how digest reads the password.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "client/foundation/encrypted_text_file.h"
#include "platform/crypto.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using velmora::shell::EncryptedTextFile;
using velmora::testing::TempDir;

namespace {

int tool(const std::vector<std::string>& args, const std::string& input, std::string& out, std::string& err) {
  return velmora::testing::runTool(args, input, out, err);
}

// A folder with a Config.ini holding the test key.
class ToolFolder : public ::testing::Test {
 protected:
  ToolFolder() {
    // The key goes under [security] as ContainerKey, and the nokey case depends on a file lacking
    // that entry.
    dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
    std::filesystem::create_directory(dir.file("folder"));
  }
  std::string config() const { return dir.file("Config.ini"); }
  // A file of `size` zero bytes that takes no room on disk.
  std::string sparse(const std::string& name, std::uintmax_t size) const {
    dir.write(name, "");
    std::filesystem::resize_file(dir.file(name), size);
    return dir.file(name);
  }

  TempDir dir;
  std::string out;
  std::string err;
};

}  // namespace

TEST_F(ToolFolder, ContainerEncryptThenDecryptThroughFilesAndStdio) {
  dir.write("plain.txt", "[ArrangeNetwork]\nA,Fast:127.0.0.1:5000\n");
  ASSERT_EQ(
      tool({"container", "encrypt", "--config", config(), dir.file("plain.txt"), dir.file("list.ini")}, "", out, err),
      0)
      << err;
  // The container's size must be a whole multiple of 16 bytes.
  EXPECT_EQ(dir.read("list.ini").size() % 16, 0u);
  // "-" as the output sends the text to stdout, which lands in out.
  ASSERT_EQ(tool({"container", "decrypt", "--config", config(), dir.file("list.ini"), "-"}, "", out, err), 0);
  EXPECT_EQ(out, "[ArrangeNetwork]\nA,Fast:127.0.0.1:5000\n");
}

TEST_F(ToolFolder, BadInputsAnswerOneLineAndTheirExitStatus) {
  dir.write("nokey.ini", "[security]\n");
  std::string folder = dir.file("folder");
  std::string missing = dir.file("missing/out.bin");
  // kMaxTextBytes + 1 is the smallest size over the text cap.
  std::string big = sparse("big.txt", EncryptedTextFile::kMaxTextBytes + 1);
  // Going 16 bytes over the container cap keeps the size a whole multiple of 16, so only the size
  // limit rejects it.
  std::string bigContainer = sparse("big.bin", EncryptedTextFile::kMaxFileBytes + 16);
  // Both caps report this same message after the file name.
  const std::string tooLarge = " is too large: a container holds at most 64 MiB of text";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string error;  // the one line, without "velmora-tool: " and the newline
  } cases[] = {
      {"encrypt, a folder as input",
       {"container", "encrypt", "--config", config(), folder, dir.file("o")},
       "",
       1,
       "cannot read " + folder + ": Is a directory"},
      {"encrypt, a missing input",
       {"container", "encrypt", "--config", config(), dir.file("none"), dir.file("o")},
       "",
       1,
       "cannot read " + dir.file("none") + ": No such file or directory"},
      {"encrypt, a folder as output",
       {"container", "encrypt", "--config", config(), "-", folder},
       "text",
       1,
       "cannot write " + folder + ": Is a directory"},
      {"encrypt, output in a missing folder",
       {"container", "encrypt", "--config", config(), "-", missing},
       "text",
       1,
       "cannot write " + missing + ": No such file or directory"},
      {"encrypt, over the cap",
       {"container", "encrypt", "--config", config(), big, dir.file("o")},
       "",
       1,
       big + tooLarge},
      {"decrypt, over the cap",
       {"container", "decrypt", "--config", config(), bigContainer, dir.file("o")},
       "",
       1,
       bigContainer + tooLarge},
      {"decrypt, a folder as input",
       {"container", "decrypt", "--config", config(), folder, "-"},
       "",
       1,
       "cannot read " + folder + ": Is a directory"},
      {"decrypt, not a container",
       {"container", "decrypt", "--config", config(), "-", "-"},
       "short",
       1,
       "- is not a container of this key"},
      {"a folder as Config.ini",
       {"container", "decrypt", "--config", folder, "-", "-"},
       "",
       1,
       "cannot read " + folder + ": Is a directory"},
      {"a missing Config.ini",
       {"container", "decrypt", "--config", dir.file("none.ini"), "-", "-"},
       "",
       1,
       "cannot read " + dir.file("none.ini") + ": No such file or directory"},
      {"a Config.ini without the key",
       {"container", "decrypt", "--config", dir.file("nokey.ini"), "-", "-"},
       "",
       1,
       "Config.ini (" + dir.file("nokey.ini") + ") has no [security] ContainerKey"},
      {"serverlist show, a folder",
       {"serverlist", "show", "--config", config(), folder},
       "",
       1,
       "cannot read " + folder + ": Is a directory"},
      {"serverlist, a folder as output",
       {"serverlist", "--config", config(), folder, "a,Fast:127.0.0.1:5000"},
       "",
       1,
       "cannot write " + folder + ": Is a directory"},
      {"digest, password as an argument",
       {"digest", "alice", "secret"},
       "",
       64,
       "the password is not taken from the command line (other users can read it); give it on stdin or with "
       "--password-file FILE"},
      {"digest, nothing on stdin", {"digest", "alice"}, "", 1, "no password on stdin"},
      {"digest, a folder as password file",
       {"digest", "alice", "--password-file", folder},
       "",
       1,
       "cannot read " + folder + ": Is a directory"},
  };
  for (const auto& c : cases) {
    // err holds all of stderr, so this equality also shows that exactly one line was printed.
    EXPECT_EQ(tool(c.args, c.input, out, err), c.status) << c.name;
    EXPECT_EQ(err, "velmora-tool: " + c.error + "\n") << c.name;
  }
  // Every case fails, and none of them leaves a partial "o" behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("o")));
}

TEST_F(ToolFolder, UsageMistakesExit64) {
  // An unknown command, no arguments, a config path without --config, and digest without a user
  // name each exit 64.
  EXPECT_EQ(tool({"frobnicate"}, "", out, err), 64);
  EXPECT_EQ(tool({}, "", out, err), 64);
  EXPECT_EQ(tool({"container", "encrypt", config(), "-", "-"}, "", out, err), 64);
  EXPECT_EQ(tool({"digest"}, "", out, err), 64);
}

TEST_F(ToolFolder, TheLargestTextEncryptTakesDecryptTakesBack) {
  // The text is exactly at the cap; the later check uses == so a mismatch does not print 64 MiB of
  // text.
  std::string text(EncryptedTextFile::kMaxTextBytes, 'a');
  dir.write("max.txt", text);
  ASSERT_EQ(
      tool({"container", "encrypt", "--config", config(), dir.file("max.txt"), dir.file("max.bin")}, "", out, err), 0)
      << err;
  ASSERT_EQ(
      tool({"container", "decrypt", "--config", config(), dir.file("max.bin"), dir.file("back.txt")}, "", out, err), 0)
      << err;
  EXPECT_TRUE(dir.read("back.txt") == text);
}

TEST(VelmoraTool, DigestTakesThePasswordFromStdinOrAFile) {
  // The expected digest is md5Hex of the user name followed by md5Hex of the password, ending in a
  // newline.
  const std::string expected =
      velmora::platform::crypto::md5Hex("alice" + velmora::platform::crypto::md5Hex("secret")) + "\n";
  std::string out;
  std::string err;
  // Only the first line is the password: a trailing "\n" or "\r\n" is dropped, a missing newline
  // is accepted, and later lines are ignored.
  for (const char* input : {"secret\n", "secret\r\n", "secret", "secret\nsecond line\n"}) {
    ASSERT_EQ(tool({"digest", "alice"}, input, out, err), 0) << err;
    EXPECT_EQ(out, expected) << input;
  }
  TempDir dir;
  dir.write("password", "secret\n");
  // A password file gives the same digest as stdin.
  ASSERT_EQ(tool({"digest", "alice", "--password-file", dir.file("password")}, "", out, err), 0) << err;
  EXPECT_EQ(out, expected);
}
