#include <gtest/gtest.h>

#include <cctype>

#include "platform/ini_file.h"
#include "tests/support/temp_dir.h"

namespace ini = velmora::platform::ini;
using velmora::testing::TempDir;

TEST(IniFile, MissingFileSectionOrKeyGivesDefault) {
  TempDir dir;
  std::string path = dir.file("Config.ini");
  EXPECT_EQ(ini::readString(path, "trade", "market", "analog"), "analog");
  EXPECT_EQ(ini::readInt(path, "testnet", "true_needtest", 1), 1);
  dir.write("Config.ini", "[trade]\nother=1\n");
  EXPECT_EQ(ini::readString(path, "trade", "market", "analog"), "analog");
  EXPECT_EQ(ini::readString(path, "nosuch", "other", "d"), "d");
}

TEST(IniFile, SectionsAndKeysMatchWithoutCaseValuesTrimmedAndUnquoted) {
  TempDir dir;
  dir.write("a.ini", "; comment\r\n[Trade]\r\n  Market =  real  \r\nq=\"quoted value\"\r\n[other]\r\nmarket=x\r\n");
  std::string path = dir.file("a.ini");
  EXPECT_EQ(ini::readString(path, "trade", "MARKET", ""), "real");
  EXPECT_EQ(ini::readString(path, "TRADE", "q", ""), "quoted value");
  EXPECT_EQ(ini::readString(path, "other", "market", ""), "x");
}

TEST(IniFile, LongValuesAreCutTo259Characters) {
  TempDir dir;
  dir.write("a.ini", "[s]\nk=" + std::string(400, 'x') + "\n");
  EXPECT_EQ(ini::readString(dir.file("a.ini"), "s", "k", "").size(), 259u);
}

TEST(IniFile, IntegersReadTheLeadingDigits) {
  TempDir dir;
  dir.write("a.ini", "[s]\na=42abc\nb=abc\nc=-7\nd=\n");
  std::string path = dir.file("a.ini");
  EXPECT_EQ(ini::readInt(path, "s", "a", 9), 42);
  EXPECT_EQ(ini::readInt(path, "s", "b", 9), 0);
  EXPECT_EQ(ini::readInt(path, "s", "c", 9), -7);
  EXPECT_EQ(ini::readInt(path, "s", "d", 9), 0);
  EXPECT_EQ(ini::readInt(path, "s", "missing", 9), 9);
}

TEST(IniFile, WriteCreatesFileSectionAndKeyAndKeepsTheRest) {
  TempDir dir;
  std::string path = dir.file("sub.ini");
  ASSERT_TRUE(ini::writeString(path, "testnet", "true_needtest", "0"));
  EXPECT_EQ(ini::readInt(path, "testnet", "true_needtest", 1), 0);

  ASSERT_TRUE(ini::writeString(path, "trade", "market", "real"));
  ASSERT_TRUE(ini::writeString(path, "testnet", "analog_needtest", "0"));
  ASSERT_TRUE(ini::writeString(path, "TESTNET", "TRUE_NEEDTEST", "1"));
  EXPECT_EQ(ini::readInt(path, "testnet", "true_needtest", 9), 1);
  EXPECT_EQ(ini::readInt(path, "testnet", "analog_needtest", 9), 0);
  EXPECT_EQ(ini::readString(path, "trade", "market", ""), "real");
  // the key is replaced in place, not added a second time
  std::string text = dir.read("sub.ini");
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text.find("true_needtest"), text.rfind("true_needtest"));
}

TEST(IniFile, WriteToAnUnwritablePlaceFails) {
  EXPECT_FALSE(ini::writeString("/nonexistent-dir/x.ini", "s", "k", "v"));
}
