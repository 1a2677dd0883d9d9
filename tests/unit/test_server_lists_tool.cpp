/*
 * Tests the tool's "serverlist" command through runTool. The command takes ContainerKey from the
 * [security] section of the config file, writes the given entries encrypted under that key into
 * the list file, and "show" prints them back. The first test opens the written file with its own
 * EncryptedTextFile, so it checks the stored format and not just the tool's reader. The second
 * test covers the exit codes for bad input.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/foundation/encrypted_text_file.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using velmora::testing::TempDir;

namespace {

// Returns the tool's exit status. Stdout and stderr land in out and err, and runTool gets an empty
// string as its second argument.
int tool(const std::vector<std::string>& args, std::string& out, std::string& err) {
  return velmora::testing::runTool(args, "", out, err);
}

TEST(ServerListTool, WritesAnInstalledListThePingwellSideReads) {
  TempDir dir;
  // The same test key is parsed again to build the reader that opens the list file.
  dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  std::string out;
  std::string err;
  // Entries take the form "id,name:host:port", with an optional fourth field after the port. The
  // second entry names its host instead of giving an address.
  ASSERT_EQ(tool({"serverlist", "--config", dir.file("Config.ini"), dir.file("list.ini"), "sh1,上海电信:10.0.0.1:17000",
                  "bj1,北京联通:localhost:17001:QX27PLWNTA4K"},
                 out, err),
            0)
      << err;
  // This decrypts the file apart from the tool, so a writer and reader that shared one mistake
  // could not both pass.
  velmora::shell::EncryptedTextFile container(*velmora::platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex));
  std::string text;
  ASSERT_TRUE(container.readEncryptedText(dir.file("list.ini"), text));
  // The plaintext is a [ServerList] header followed by one line per entry, in argument order. The
  // names stay as the UTF-8 bytes they were given in.
  EXPECT_EQ(text, "[ServerList]\nsh1,上海电信:10.0.0.1:17000\nbj1,北京联通:localhost:17001:QX27PLWNTA4K\n");

  // "show" prints only the entry lines, without the section header.
  ASSERT_EQ(tool({"serverlist", "show", "--config", dir.file("Config.ini"), dir.file("list.ini")}, out, err), 0);
  EXPECT_EQ(out, "sh1,上海电信:10.0.0.1:17000\nbj1,北京联通:localhost:17001:QX27PLWNTA4K\n");
}

TEST(ServerListTool, RefusesBadEntriesAndMissingKeys) {
  TempDir dir;
  dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  std::string out;
  std::string err;
  // "a,Fast:host" has no port field, unlike the accepted "a,F:h:1". It fails with 1, and stderr
  // quotes the entry so the user can find it.
  EXPECT_EQ(tool({"serverlist", "--config", dir.file("Config.ini"), dir.file("l.ini"), "a,Fast:host"}, out, err), 1);
  EXPECT_NE(err.find("a,Fast:host"), std::string::npos);
  // A list with no entries at all gives 64, a different status from the bad-entry case.
  EXPECT_EQ(tool({"serverlist", "--config", dir.file("Config.ini"), dir.file("l.ini")}, out, err), 64);
  // A config path that cannot be read fails before any entry is written.
  EXPECT_EQ(tool({"serverlist", "--config", dir.file("none.ini"), dir.file("l.ini"), "a,F:h:1"}, out, err), 1);
  EXPECT_NE(err.find("cannot read " + dir.file("none.ini")), std::string::npos);
  // A [security] section without ContainerKey is refused, and the message names the missing key.
  dir.write("nokey.ini", "[security]\n");
  EXPECT_EQ(tool({"serverlist", "--config", dir.file("nokey.ini"), dir.file("l.ini"), "a,F:h:1"}, out, err), 1);
  EXPECT_NE(err.find("ContainerKey"), std::string::npos);
  // Sixteen plain bytes are not a container the key can open, so "show" fails with 1.
  dir.write("junk.ini", "0123456789abcdef");
  EXPECT_EQ(tool({"serverlist", "show", "--config", dir.file("Config.ini"), dir.file("junk.ini")}, out, err), 1);
}

}  // namespace
