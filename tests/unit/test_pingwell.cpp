/*
 * Tests the speed-test command, which is a mode digit and two paths joined by ';'. Also tests the
 * run that reads an encrypted installed server list, tries each address and writes the entries,
 * ranked, to the arranged list. The container key is read from a Config.ini in the list's folder,
 * so each test that expects a read writes one there. runSpeedTest returns 0 when the arranged list
 * is written, 1 when the installed list cannot be read and 2 for a malformed command, and it
 * writes its reasons to the given stream.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/deploy/speed_test.h"
#include "client/foundation/encrypted_text_file.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using deploy::ServerEntry;
using velmora::testing::TempDir;

namespace {

// A loopback port that listens, or (closed) one that was just given back.
int loopbackPort(bool listening, int* fdOut) {
  // The address is value-initialised, so its port is zero and bind lets the kernel choose a free
  // loopback port; getsockname reads the chosen number back.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Only the listening socket is handed to the caller; the other is closed, so nothing listens on
  // its port.
  if (listening) ::listen(fd, 16);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  if (listening) {
    *fdOut = fd;
  } else {
    ::close(fd);
  }
  return ntohs(a.sin_port);
}

TEST(PingwellCommand, IsModeInstalledListAndArrangedList) {
  auto c = deploy::parseSpeedTestCommand("1;/r/bin/ServerList_real.ini;/r/test/ArrangeServerList_real.ini");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->mode, 1);
  EXPECT_EQ(c->installedListPath, "/r/bin/ServerList_real.ini");
  EXPECT_EQ(c->arrangedListPath, "/r/test/ArrangeServerList_real.ini");
  // A ";" inside the installed path stays there.
  c = deploy::parseSpeedTestCommand("0;/a;b/bin/list.ini;/a;b/test/out.ini");
  ASSERT_TRUE(c);
  // The mode ends at the first ';' and the arranged path starts after the last one, so everything
  // in between, semicolons included, is the installed path.
  EXPECT_EQ(c->installedListPath, "/a;b/bin/list.ini;/a");
  EXPECT_EQ(c->mode, 0);
  // Refused are missing parts, an empty path, a mode other than 0 or 1, and a mode that is not a
  // digit.
  for (const char* bad : {"", "1", "1;/a", "2;/a;/b", "1;;/b", "1;/a;", "x;/a;/b"}) {
    EXPECT_FALSE(deploy::parseSpeedTestCommand(bad)) << bad;
  }
  auto paths = shell::InstallPaths::fromRoot("/opt/velmora");
  // For an install root, the installed list lies under bin and the arranged list under test.
  EXPECT_EQ(deploy::formatSpeedTestCommand(deploy::speedTestCommandFor(paths, true, 1)),
            "1;/opt/velmora/bin/ServerList_real.ini;/opt/velmora/test/ArrangeServerList_real.ini");
  EXPECT_EQ(deploy::speedTestProgramPath(paths), "/opt/velmora/test/pingwell");
}

TEST(Pingwell, RanksAListeningPortBeforeAClosedOneAndWritesTheArrangedList) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/bin");
  std::filesystem::create_directories(dir.path() + "/test");
  dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  shell::EncryptedTextFile container(*platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex));

  int fd = -1;
  int open = loopbackPort(true, &fd);
  int closed = loopbackPort(false, nullptr);
  // The closed port is listed first, so the expected result reverses the order. The listening
  // entry carries an extra ':KEY' after its port.
  std::vector<ServerEntry> installed{{"down", "关闭", "127.0.0.1:" + std::to_string(closed)},
                                     {"up", "可用", "127.0.0.1:" + std::to_string(open) + ":KEY"}};
  container.writeEncryptedText(dir.file("bin/ServerList_real.ini"), deploy::formatInstalledList(installed));

  std::ostringstream err;
  std::string argument = "1;" + dir.file("bin/ServerList_real.ini") + ";" + dir.file("test/ArrangeServerList_real.ini");
  // The listening socket stays open until the run returns.
  ASSERT_EQ(deploy::runSpeedTest(argument, err), 0) << err.str();
  ::close(fd);

  std::string text;
  ASSERT_TRUE(container.readEncryptedText(dir.file("test/ArrangeServerList_real.ini"), text));
  auto list = deploy::parseArrangedList(text);
  ASSERT_TRUE(list);
  // Both entries come back unchanged, the reachable one first.
  EXPECT_EQ(list->entries, (std::vector<ServerEntry>{installed[1], installed[0]}));
}

// A list file that is not a valid container fails with 1, creates no output file and reports that
// it cannot read.
TEST(Pingwell, WritesNothingWhenTheInstalledListDoesNotRead) {
  TempDir dir;
  dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  dir.write("ServerList_analog.ini", "not a container");
  std::ostringstream err;
  EXPECT_EQ(deploy::runSpeedTest("0;" + dir.file("ServerList_analog.ini") + ";" + dir.file("out.ini"), err), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.ini")));
  EXPECT_NE(err.str().find("cannot read"), std::string::npos);

  // Without a key beside the list nothing is read either.
  TempDir bare;
  bare.write("list.ini", "x");
  EXPECT_EQ(deploy::runSpeedTest("1;" + bare.file("list.ini") + ";" + bare.file("out.ini"), err), 1);
  // A malformed command returns 2, apart from the read failures that return 1.
  EXPECT_EQ(deploy::runSpeedTest("garbage", err), 2);
}

}  // namespace
