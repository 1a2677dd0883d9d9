/*
 * Checks how InstallPaths derives its folders. From an executable path, a trailing bin folder is
 * stripped to give the root. A root can also be given directly. For the running program, the
 * VELMORA_USER_ROOT environment variable may be absolute, relative or unset. The data, update,
 * test and usr folders are the root plus that name and a trailing slash.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/foundation/install_paths.h"

using velmora::shell::InstallPaths;

struct PathCase {
  const char* exe;
  const char* binDir;
  const char* root;
};

// Prints the executable path so each parameter is named by it in test output instead of by raw
// bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.exe;
}

class InstallPathsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(InstallPathsTest, DerivesFoldersFromTheProgram) {
  const auto& c = GetParam();
  auto p = InstallPaths::fromExecutable(c.exe);
  EXPECT_EQ(p.binDir, c.binDir);
  EXPECT_EQ(p.installRoot, c.root);
  EXPECT_EQ(p.dataDir, std::string(c.root) + "/data/");
  EXPECT_EQ(p.updateDir, std::string(c.root) + "/update/");
  EXPECT_EQ(p.testDir, std::string(c.root) + "/test/");
  EXPECT_EQ(p.usrDir, std::string(c.root) + "/usr/");
}

// Only one whole trailing bin folder is stripped. A folder name that merely ends in bin, such as
// cabin or Robin, leaves the program's folder as the root.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallPathsTest,
    ::testing::Values(PathCase{"/apps/Velmora/bin/velmora", "/apps/Velmora/bin/", "/apps/Velmora"},
                      // only the one trailing "bin" folder goes, even when the folder above ends in b, i, n
                      PathCase{"/opt/Robin/bin/velmora", "/opt/Robin/bin/", "/opt/Robin"},
                      PathCase{"/opt/bin/bin/velmora", "/opt/bin/bin/", "/opt/bin"},
                      // any program name works, not only the expected one
                      PathCase{"/opt/Robin/bin/velmora-cli", "/opt/Robin/bin/", "/opt/Robin"},
                      // outside a bin folder the program's own folder is the root
                      PathCase{"/home/u/build/velmora", "/home/u/build/", "/home/u/build"},
                      PathCase{"/home/u/cabin/velmora", "/home/u/cabin/", "/home/u/cabin"}));

TEST(InstallPaths, FromRootIgnoresTrailingSlashes) {
  // The doubled trailing slash is dropped before the subfolders are built, so none of them gets an
  // empty path segment.
  auto p = InstallPaths::fromRoot("/srv/velmora//");
  EXPECT_EQ(p.installRoot, "/srv/velmora");
  EXPECT_EQ(p.binDir, "/srv/velmora/bin/");
  EXPECT_EQ(p.usrDir, "/srv/velmora/usr/");
}

// An absolute VELMORA_USER_ROOT moves installRoot, binDir and testDir there, while programRoot and
// programBinDir keep the running program's own folders. A relative value is ignored. The variable
// is unset before the checks so later tests do not see it.
TEST(InstallPaths, AUserRootHoldsTheUsersFilesAndThePackageTheProgramsAndNothingElse) {
  InstallPaths own = InstallPaths::forRunningProgram();
  ::setenv("VELMORA_USER_ROOT", "/home/u/.local/share/Velmora/install", 1);
  InstallPaths split = InstallPaths::forRunningProgram();
  ::setenv("VELMORA_USER_ROOT", "relative/is/ignored", 1);
  InstallPaths relative = InstallPaths::forRunningProgram();
  ::unsetenv("VELMORA_USER_ROOT");
  EXPECT_EQ(split.installRoot, "/home/u/.local/share/Velmora/install");
  EXPECT_EQ(split.binDir, "/home/u/.local/share/Velmora/install/bin/");
  EXPECT_EQ(split.testDir, "/home/u/.local/share/Velmora/install/test/");
  EXPECT_EQ(split.programRoot, own.installRoot);
  EXPECT_EQ(split.programBinDir, own.binDir);
  EXPECT_EQ(relative.installRoot, own.installRoot);
  // Without the variable, the program root and the install root are the same folder.
  EXPECT_EQ(own.programRoot, own.installRoot);
}
