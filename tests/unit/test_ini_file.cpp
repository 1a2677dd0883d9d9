/*
 * Exercises the INI reader and writer against files in a temporary folder. Reads fall back to the
 * given default when the file, section or key is absent, match names without regard to case, and
 * trim, unquote and cut values. Writes create what is missing, replace a key in place, and keep
 * the file's line endings and mode. Files whose state is too large, damaged or unreadable refuse
 * every write. Two threads, and then two forked processes, write different keys of one file to
 * show that no write is lost and no temporary file is left behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ini_file.h"
#include "tests/support/temp_dir.h"

namespace ini = velmora::platform::ini;
using velmora::testing::TempDir;

// The first two reads run before the file exists. The file then gets a [trade] section without the
// key, so the third read finds the section but not the key, and the fourth finds neither.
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
  // One file mixes CRLF endings, a leading comment line, blanks around key and value, upper-case
  // names and a quoted value. The second section repeats the key to show that a lookup stays
  // inside the named section.
  dir.write("a.ini", "; comment\r\n[Trade]\r\n  Market =  real  \r\nq=\"quoted value\"\r\n[other]\r\nmarket=x\r\n");
  std::string path = dir.file("a.ini");
  EXPECT_EQ(ini::readString(path, "trade", "MARKET", ""), "real");
  EXPECT_EQ(ini::readString(path, "TRADE", "q", ""), "quoted value");
  EXPECT_EQ(ini::readString(path, "other", "market", ""), "x");
}

TEST(IniFile, LongValuesAreCutTo259Characters) {
  TempDir dir;
  dir.write("a.ini", "[s]\nk=" + std::string(400, 'x') + "\n");
  // 400 characters go in and exactly 259 come out, so an over-long value is cut rather than
  // replaced by the default.
  EXPECT_EQ(ini::readString(dir.file("a.ini"), "s", "k", "").size(), 259u);
}

TEST(IniFile, IntegersReadTheLeadingDigits) {
  TempDir dir;
  // Any key that is present yields a number: leading digits (42 from 42abc), a leading sign (-7),
  // or 0 when no digit leads, as with abc or an empty value. Only the missing key gives the
  // default 9.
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
  // The file does not exist yet, so this first write has to create the file, the section and the
  // key together.
  ASSERT_TRUE(ini::writeString(path, "testnet", "true_needtest", "0"));
  EXPECT_EQ(ini::readInt(path, "testnet", "true_needtest", 1), 0);

  ASSERT_TRUE(ini::writeString(path, "trade", "market", "real"));
  ASSERT_TRUE(ini::writeString(path, "testnet", "analog_needtest", "0"));
  // Upper-case section and key names have to land on the lowercase entry that is already there,
  // not start a second one.
  ASSERT_TRUE(ini::writeString(path, "TESTNET", "TRUE_NEEDTEST", "1"));
  EXPECT_EQ(ini::readInt(path, "testnet", "true_needtest", 9), 1);
  EXPECT_EQ(ini::readInt(path, "testnet", "analog_needtest", 9), 0);
  EXPECT_EQ(ini::readString(path, "trade", "market", ""), "real");
  // the key is replaced in place, not added a second time
  std::string text = dir.read("sub.ini");
  // Lowercasing the whole text lets find and rfind catch the key in any case. Equal positions mean
  // it occurs once, since the read above shows it is present.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text.find("true_needtest"), text.rfind("true_needtest"));
}

TEST(IniFile, WriteKeepsTheFilesLineEndings) {
  TempDir dir;
  struct Case {
    const char* before;
    const char* after;
  };
  for (const Case& c :
       {Case{"[trade]\nmarket=analog\n", "[trade]\nmarket=real\n"},
        Case{"[trade]\r\nmarket=analog\r\n", "[trade]\r\nmarket=real\r\n"}, Case{"", "[trade]\nmarket=real\n"}}) {
    // An empty before means no file is written, so the empty case starts from a missing file, and
    // a new file gets LF endings.
    if (*c.before != '\0') dir.write("le.ini", c.before);
    ASSERT_TRUE(ini::writeString(dir.file("le.ini"), "trade", "market", "real"));
    EXPECT_EQ(dir.read("le.ini"), c.after) << c.before;
    // Each case removes the file so the next one starts clean. The empty case relies on this
    // because it expects no file to exist.
    std::filesystem::remove(dir.file("le.ini"));
  }
}

TEST(IniFile, WriteToAnUnwritablePlaceFails) {
  // The parent folder does not exist, so writeString has to report false.
  EXPECT_FALSE(ini::writeString("/nonexistent-dir/x.ini", "s", "k", "v"));
}

// Each case pairs a FileState with what reading [trade] market gives. An oversized or unreadable
// file reads as defaults, while a damaged one still yields the value in front of the bad bytes.
// All three refuse writes, and the checks after the loop show their contents are unchanged.
TEST(IniFile, AFileThatCannotBeReadWholeIsNeverWrittenAndReadsAsDefaults) {
  TempDir dir;
  const std::string kept = "[trade]\r\nmarket=real\r\n";
  // Over the size bound: a settings line at the top is not read either.
  std::string large = kept + std::string(ini::kMaxFileBytes, 'x');
  dir.write("large.ini", large);
  // Bytes no text file holds.
  dir.write("damaged.ini", kept + std::string("\0\0garbage", 9));
  // Something in its place that cannot be read (a folder; mode 000 too when not root).
  std::filesystem::create_directories(dir.path() + "/folder.ini");
  struct Case {
    const char* name;
    ini::FileState state;
    const char* market;  // read back
  };
  for (const Case& c :
       {Case{"large.ini", ini::FileState::TooLarge, "analog"}, Case{"damaged.ini", ini::FileState::Damaged, "real"},
        Case{"folder.ini", ini::FileState::Unreadable, "analog"}}) {
    std::string path = dir.file(c.name);
    EXPECT_EQ(ini::fileState(path), c.state) << c.name;
    EXPECT_EQ(ini::readString(path, "trade", "market", "analog"), c.market) << c.name;
    EXPECT_FALSE(ini::writeString(path, "testnet", "true_needtest", "0")) << c.name;
  }
  EXPECT_EQ(dir.read("large.ini"), large);
  EXPECT_EQ(dir.read("damaged.ini"), kept + std::string("\0\0garbage", 9));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.ini")));
  EXPECT_EQ(ini::fileState(dir.file("missing.ini")), ini::FileState::Missing);
  // Root is not stopped by permission bits, so the mode-000 case runs only for other users.
  if (::geteuid() != 0) {
    dir.write("locked.ini", kept);
    ::chmod(dir.file("locked.ini").c_str(), 0);
    EXPECT_EQ(ini::fileState(dir.file("locked.ini")), ini::FileState::Unreadable);
    EXPECT_FALSE(ini::writeString(dir.file("locked.ini"), "trade", "market", "analog"));
    ::chmod(dir.file("locked.ini").c_str(), 0600);
    // The mode is restored first so the helper can read the file back and confirm the refused
    // write changed nothing.
    EXPECT_EQ(dir.read("locked.ini"), kept);
  }
}

namespace {

// Writes `key` = 0 .. rounds-1 in section `section`, reading each value back
// at once; another writer touches other keys only, so a value that does not
// read back was lost. Returns the number of lost writes.
int writeRounds(const std::string& path, const char* section, const char* key, int rounds) {
  int lost = 0;
  // A failed write and a read that does not match each count once, so a single round can add two
  // losses.
  for (int i = 0; i < rounds; ++i) {
    if (!ini::writeString(path, section, key, std::to_string(i))) ++lost;
    if (ini::readInt(path, section, key, -1) != i) ++lost;
  }
  return lost;
}

// Both writers count from 0 to kRounds - 1, so each key's final value is 99.
constexpr int kRounds = 100;

// Checks the file after both writers are done: each writer's last value, and the [security] key
// that was written beforehand and that neither writer touches.
void expectFinalValues(const TempDir& dir, const std::string& path) {
  EXPECT_EQ(ini::readInt(path, "trade", "market", -1), kRounds - 1);
  EXPECT_EQ(ini::readInt(path, "testnet", "true_needtest", -1), kRounds - 1);
  EXPECT_EQ(ini::readString(path, "security", "ContainerKey", ""), "kept");
  // no temporary file is left behind
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names += entry.path().filename().string() + " ";
  }
  // find gives the first name starting with Config.ini. and rfind-free comparison with the lock
  // name allows the lock file itself. Any such name listed before the lock, or present without it,
  // makes the two positions differ.
  EXPECT_EQ(names.find("Config.ini."), names.find("Config.ini.lock")) << names;
}

}  // namespace

TEST(IniFileWriters, TwoThreadsLoseNoWrite) {
  TempDir dir;
  std::string path = dir.file("Config.ini");
  dir.write("Config.ini", "[security]\nContainerKey=kept\n");
  int lostA = 0;
  int lostB = 0;
  {
    // The two threads write different sections and keys. A value that fails to read back was
    // therefore overwritten by the other writer's copy of the file.
    std::jthread a([&] { lostA = writeRounds(path, "trade", "market", kRounds); });
    std::jthread b([&] { lostB = writeRounds(path, "testnet", "true_needtest", kRounds); });
  }
  // Both jthreads joined at the closing brace above, so lostA and lostB are final before they are
  // read.
  EXPECT_EQ(lostA, 0);
  EXPECT_EQ(lostB, 0);
  expectFinalValues(dir, path);
}

TEST(IniFileWriters, TwoProcessesLoseNoWrite) {
  TempDir dir;
  std::string path = dir.file("Config.ini");
  dir.write("Config.ini", "[security]\nContainerKey=kept\n");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports its losses only through its exit status, 0 for none. _exit keeps it from
  // running the parent's exit handlers and static destructors.
  if (child == 0) _exit(writeRounds(path, "testnet", "true_needtest", kRounds) == 0 ? 0 : 1);
  int lost = writeRounds(path, "trade", "market", kRounds);
  int status = 0;
  // The child has to be reaped before expectFinalValues so that its last write is on disk.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(lost, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process lost writes";
  expectFinalValues(dir, path);
}

TEST(IniFileWriters, ReplacedFileKeepsItsModeAndANewOneIsOwnerOnly) {
  TempDir dir;
  std::string shared = dir.file("shared.ini");
  dir.write("shared.ini", "[s]\nk=1\n");
  ::chmod(shared.c_str(), 0640);
  // An existing file keeps its 0640 mode through the rewrite, while a file the writer creates is
  // given 0600.
  ASSERT_TRUE(ini::writeString(shared, "s", "k", "2"));
  struct stat st {};
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  // Only the permission bits are compared, because st_mode also carries the file type.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::string fresh = dir.file("fresh.ini");
  ASSERT_TRUE(ini::writeString(fresh, "s", "k", "1"));
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
