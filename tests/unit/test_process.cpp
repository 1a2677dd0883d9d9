/*
 * Checks the platform process runner and the path helpers. The runner starts a program with an
 * argument list and gives back its exit code, or an empty result when the program cannot start.
 * The path helpers find the running executable and the user data folder.
 */
#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/system_paths.h"

namespace process = velmora::platform::process;

TEST(Process, RunsWithArgumentsAsGivenAndReportsTheExitCode) {
  EXPECT_EQ(process::run("/bin/sh", {"-c", "exit 7"}), 7);
  // An argument with shell characters reaches the program unchanged.
  EXPECT_EQ(process::run("/bin/sh", {"-c", "[ \"$0\" = 'a;b $(x)' ]", "a;b $(x)"}), 0);
  EXPECT_FALSE(process::run("/nonexistent/program", {}));
}

TEST(SystemPaths, KnowsTheRunningProgramAndTheUserFolders) {
  EXPECT_NE(velmora::platform::paths::executablePath().find("unit_tests"), std::string::npos);
  setenv("XDG_DATA_HOME", "/x/data/", 1);
  // A trailing slash on XDG_DATA_HOME is dropped; with the variable unset, the folder falls under
  // .local/share.
  EXPECT_EQ(velmora::platform::paths::userDataDir(), "/x/data");
  unsetenv("XDG_DATA_HOME");
  EXPECT_NE(velmora::platform::paths::userDataDir().find("/.local/share"), std::string::npos);
}
