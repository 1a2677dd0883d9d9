#include <gtest/gtest.h>

#include <sstream>

#include "platform/crypto.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using velmora::testing::TempDir;

namespace {

int tool(const std::vector<std::string>& args, const std::string& input, std::string& out, std::string& err) {
  return velmora::testing::runTool(args, input, out, err);
}

}  // namespace

TEST(VelmoraTool, ContainerEncryptThenDecryptThroughFilesAndStdio) {
  TempDir dir;
  dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  dir.write("plain.txt", "[ArrangeNetwork]\nA,Fast:127.0.0.1:5000\n");
  std::string out;
  std::string err;
  ASSERT_EQ(
      tool({"container", "encrypt", "--config", dir.file("Config.ini"), dir.file("plain.txt"), dir.file("list.ini")},
           "", out, err),
      0)
      << err;
  EXPECT_EQ(dir.read("list.ini").size() % 16, 0u);
  ASSERT_EQ(tool({"container", "decrypt", "--config", dir.file("Config.ini"), dir.file("list.ini"), "-"}, "", out, err),
            0);
  EXPECT_EQ(out, "[ArrangeNetwork]\nA,Fast:127.0.0.1:5000\n");
}

TEST(VelmoraTool, FailuresExitNonZeroWithOneLine) {
  TempDir dir;
  std::string out;
  std::string err;
  EXPECT_NE(tool({"container", "decrypt", "--config", dir.file("Config.ini"), "-", "-"}, "x", out, err), 0);
  EXPECT_NE(err.find("ContainerKey"), std::string::npos);
  dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  EXPECT_NE(tool({"container", "decrypt", "--config", dir.file("Config.ini"), "-", "-"}, "short", out, err), 0);
  EXPECT_NE(tool({"frobnicate"}, "", out, err), 0);
  EXPECT_NE(tool({}, "", out, err), 0);
}

TEST(VelmoraTool, DigestPrintsTheLoginDigest) {
  std::string out;
  std::string err;
  ASSERT_EQ(tool({"digest", "alice", "secret"}, "", out, err), 0);
  EXPECT_EQ(out, velmora::platform::crypto::md5Hex("alice" + velmora::platform::crypto::md5Hex("secret")) + "\n");
}
