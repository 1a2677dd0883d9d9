/*
 * Exercises AppConfig over a Config.ini in a temporary folder, covering trading mode, need-test
 * flags, container key checks, service URL defaults and file problem reports, and UsrConfig's line
 * parser and its round trip through an EncryptedTextFile. The tests rewrite the file under one
 * AppConfig between calls, so they depend on it reading the file at each call rather than keeping
 * values from construction.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/foundation/app_config.h"
#include "client/foundation/usr_config.h"
#include "tests/support/temp_dir.h"

using velmora::shell::AppConfig;
using velmora::shell::EncryptedTextFile;
using velmora::shell::UsrConfig;
using velmora::testing::TempDir;

TEST(AppConfig, TradingModeIsSimulatedOnlyForExactlyAnalog) {
  TempDir dir;
  AppConfig config(dir.file("Config.ini"));
  EXPECT_TRUE(config.isSimulated());  // missing file: default "analog"
  // The match is case-sensitive: "Analog" counts as live trading.
  for (auto [value, simulated] : {std::pair{"analog", true}, {"Analog", false}, {"real", false}, {"x", false}}) {
    dir.write("Config.ini", std::string("[trade]\nmarket=") + value + "\n");
    EXPECT_EQ(config.isSimulated(), simulated) << value;
  }
  // Mode 1 writes "real" and mode 0 writes a value that reads back as simulated.
  ASSERT_TRUE(config.writeTradingMode(1));
  EXPECT_EQ(config.readString("trade", "market", ""), "real");
  ASSERT_TRUE(config.writeTradingMode(0));
  EXPECT_TRUE(config.isSimulated());
}

// The bool selects one of two separate keys, so clearing the false key leaves the true key at its
// default of 1.
TEST(AppConfig, NeedTestKeysDefaultToOneAndClearToZero) {
  TempDir dir;
  AppConfig config(dir.file("Config.ini"));
  EXPECT_EQ(config.needTest(true), 1);
  EXPECT_EQ(config.needTest(false), 1);
  ASSERT_TRUE(config.clearNeedTest(false));
  EXPECT_EQ(config.needTest(false), 0);
  EXPECT_EQ(config.needTest(true), 1);
}

TEST(AppConfig, ContainerKeyMustBePresentAnd64HexDigits) {
  TempDir dir;
  AppConfig config(dir.file("Config.ini"));
  std::string error;
  // A missing key fails with a message naming the key; eight digits fail with the length message.
  EXPECT_FALSE(config.containerKey(&error));
  EXPECT_NE(error.find("ContainerKey"), std::string::npos);
  dir.write("Config.ini", "[security]\nContainerKey=00112233\n");
  EXPECT_FALSE(config.containerKey(&error));
  EXPECT_NE(error.find("64 hexadecimal digits"), std::string::npos);
  dir.write("Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  auto key = config.containerKey();
  ASSERT_TRUE(key);
  // Sixty-four hex digits parse to 32 bytes, and index 31 is the last of them.
  EXPECT_EQ((*key)[31], 0x1f);
}

TEST(AppConfig, ServiceAddressesDefaultToTheLocalSandbox) {
  TempDir dir;
  AppConfig config(dir.file("Config.ini"));
  EXPECT_EQ(config.aMarketListUrl(), "http://127.0.0.1:17080/services/sharesListAll");
  // With no value in the file the update list URL is empty rather than a local default.
  EXPECT_EQ(config.updateListUrl(), "");
  dir.write("Config.ini", "[system]\nAmarketRealtimeUrl=http://h/services/sharesTimely\n");
  EXPECT_EQ(config.aMarketRealtimeUrl(), "http://h/services/sharesTimely");
}

// A missing line leaves the user name empty (nullopt) and an index at -1, while a present line
// with nothing after the colon gives "" or 0. Lines split at the first colon only, so "用户名:a:b"
// gives "a:b", and lines without a colon or with unknown keys are skipped.
TEST(UsrConfig, ParsesKnownLinesAndSkipsTheRest) {
  struct Case {
    const char* text;
    std::optional<std::string> user;
    int analog;
    int live;
  } cases[] = {
      {"用户名:alice\nserveListIndexAnalog:2\nserveListIndexTrue:5\n", "alice", 2, 5},
      {"用户名:\n", "", -1, -1},
      {"no colon here\nserveListIndexTrue:\n", std::nullopt, -1, 0},
      {"serveListIndexAnalog:3\nfoo:bar\nserveListIndexTrue:1", std::nullopt, 3, 1},
      {"用户名:a:b\n", "a:b", -1, -1},
      {"", std::nullopt, -1, -1},
  };
  for (const auto& c : cases) {
    auto config = UsrConfig::parse(c.text);
    EXPECT_EQ(config.userName, c.user) << c.text;
    EXPECT_EQ(config.serveListIndexAnalog, c.analog) << c.text;
    EXPECT_EQ(config.serveListIndexTrue, c.live) << c.text;
  }
}

TEST(UsrConfig, SavesThreeLinesThroughTheContainerAndReadsThemBack) {
  TempDir dir;
  EncryptedTextFile container(*velmora::platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex));
  UsrConfig config{"张三", 1, -1};
  // format writes the three keys in a fixed order and keeps -1 as written.
  EXPECT_EQ(config.format(), "用户名:张三\nserveListIndexAnalog:1\nserveListIndexTrue:-1\n");
  ASSERT_TRUE(config.save(container, dir.file("usrcfg.ini")));
  auto back = UsrConfig::load(container, dir.file("usrcfg.ini"));
  EXPECT_EQ(back.userName, "张三");
  EXPECT_EQ(back.serveListIndexAnalog, 1);
  EXPECT_EQ(back.serveListIndexTrue, -1);

  std::string problem;
  // A successful load leaves the problem text empty.
  EXPECT_TRUE(UsrConfig::load(container, dir.file("usrcfg.ini"), &problem).userName);
  EXPECT_EQ(problem, "");

  // A damaged file reads as the defaults, and says so.
  dir.write("usrcfg.ini", "damaged!");
  // Contents that do not decrypt read as the defaults, and the problem text names the file.
  back = UsrConfig::load(container, dir.file("usrcfg.ini"), &problem);
  EXPECT_FALSE(back.userName);
  EXPECT_EQ(back.serveListIndexTrue, -1);
  EXPECT_NE(problem.find("usrcfg.ini 无法读取或已损坏"), std::string::npos) << problem;
  problem.clear();
  // A missing file is a normal first start and sets no problem.
  UsrConfig::load(container, dir.file("missing.ini"), &problem);
  EXPECT_EQ(problem, "");  // a first start has nothing to tell
}

TEST(AppConfig, FileProblemNamesWhatIsWrongWithConfigIni) {
  TempDir dir;
  dir.write("Config.ini", "[trade]\nmarket=real\n");
  EXPECT_EQ(velmora::shell::AppConfig(dir.file("Config.ini")).fileProblem(), "");
  EXPECT_EQ(velmora::shell::AppConfig(dir.file("none.ini")).fileProblem(), "");
  // 2 MiB is over the 1024 KiB limit, so the size is reported; a missing file above reports
  // nothing.
  dir.write("big.ini", std::string(2 * 1024 * 1024, 'x'));
  EXPECT_NE(velmora::shell::AppConfig(dir.file("big.ini")).fileProblem().find("is larger than 1024 KiB"),
            std::string::npos);
  // A directory with the file's name exists but cannot be read as a file.
  std::filesystem::create_directories(dir.path() + "/folder.ini");
  EXPECT_NE(velmora::shell::AppConfig(dir.file("folder.ini")).fileProblem().find("cannot be read"), std::string::npos);
}
