/*
 * Tests WatchlistFile, which keeps an ordered list of codes as comma-joined text inside an
 * EncryptedTextFile container. Each test gets a fresh temporary folder, with the list at
 * data/SelfListFile.cfg. A missing file loads as empty with no notice. A damaged file is moved
 * aside and reported. A file that cannot be read is left in place, and saving is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/shell/watchlist_file.h"
#include "platform/crypto.h"
#include "tests/support/temp_dir.h"

using namespace velmora::shell;
using velmora::testing::TempDir;

namespace {

struct WatchlistFileTest : ::testing::Test {
  TempDir dir;
  // Members are built in declaration order, so dir and container exist before file takes them. The
  // test can then read the decrypted text back through the same container.
  EncryptedTextFile container{*velmora::platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex)};
  WatchlistFile file{container, dir.file("data/SelfListFile.cfg")};
};

TEST_F(WatchlistFileTest, CodesRoundTripInOrderWithTheTrailingComma) {
  EXPECT_TRUE(file.load().codes.empty());  // no file yet: empty, nothing reported
  EXPECT_FALSE(file.load().damagedNotice);
  ASSERT_TRUE(file.save({"B", "A", "600000"}));
  std::string text;
  ASSERT_TRUE(container.readEncryptedText(file.path(), text));
  // Every code is followed by a comma, so the three codes give "B,A,600000,".
  EXPECT_EQ(text, "B,A,600000,");
  EXPECT_EQ(file.load().codes, (std::vector<std::string>{"B", "A", "600000"}));
  ASSERT_TRUE(file.save({}));
  EXPECT_TRUE(file.load().codes.empty());
}

TEST_F(WatchlistFileTest, TextIsSplitAtCommasKeepingNonEmptyPieces) {
  EXPECT_EQ(parseWatchlistText(",A,,B"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(parseWatchlistText(""), std::vector<std::string>{});
  // The empty code and the code containing a comma are left out, which leaves only "A,".
  EXPECT_EQ(formatWatchlistText({"A", "", "B,C"}), "A,");
}

TEST_F(WatchlistFileTest, ADamagedFileIsKeptAsideReportedOnceAndNeverOverwritten) {
  std::filesystem::create_directories(dir.path() + "/data");
  dir.write("data/SelfListFile.cfg", "not a container at all");
  auto first = file.load();
  EXPECT_TRUE(first.codes.empty());
  ASSERT_TRUE(first.damagedNotice);
  EXPECT_NE(first.damagedNotice->find("SelfListFile.cfg.damaged"), std::string::npos);
  EXPECT_TRUE(first.maySave);
  EXPECT_EQ(dir.read("data/SelfListFile.cfg.damaged"), "not a container at all");
  // The first load renamed the file away, so this load finds nothing to report.
  EXPECT_FALSE(file.load().damagedNotice);  // the next start sees no file

  dir.write("data/SelfListFile.cfg", "damaged again");
  file.load();
  EXPECT_EQ(dir.read("data/SelfListFile.cfg.damaged"), "not a container at all");
  // The earlier .damaged copy stays untouched, and the new one takes the next free name,
  // .damaged.1.
  EXPECT_EQ(dir.read("data/SelfListFile.cfg.damaged.1"), "damaged again");
}

TEST_F(WatchlistFileTest, AnUnreadableFileIsNeitherRenamedNorOverwritten) {
  // A folder in its place cannot be read, whoever runs the test.
  std::filesystem::create_directories(dir.path() + "/data/SelfListFile.cfg");
  auto loaded = file.load();
  EXPECT_TRUE(loaded.codes.empty());
  ASSERT_TRUE(loaded.damagedNotice);
  // The notice for an unreadable file uses the "cannot read" wording and never the "damaged"
  // wording.
  EXPECT_NE(loaded.damagedNotice->find("无法读取"), std::string::npos) << *loaded.damagedNotice;
  EXPECT_EQ(loaded.damagedNotice->find("损坏"), std::string::npos) << *loaded.damagedNotice;
  // With maySave false, the caller must not save over a file it could not read.
  EXPECT_FALSE(loaded.maySave);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("data/SelfListFile.cfg")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/SelfListFile.cfg.damaged")));
}

}  // namespace
