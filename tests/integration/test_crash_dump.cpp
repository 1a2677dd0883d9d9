// The client fails on purpose in every way the crash handler covers; each
// run must end with exit code 1 and leave a crashdump.dmp that lldb opens and
// whose backtrace names the failing function.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

struct CrashCase {
  const char* kind;
  const char* function;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const CrashCase& c, std::ostream* os) {
  *os << c.kind;
}

class CrashDump : public ::testing::TestWithParam<CrashCase> {};

const std::string kVelmora = std::string(VELMORA_BINARY_DIR) + "/apps/velmora/velmora";

// `stateHome` set: the run's folder is removed under it, so that the dump
// cannot go there.
int runVelmoraIn(const std::string& dir, const std::string& kind, const std::string& stateHome = {}) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(90);
    if (!stateHome.empty() && (::rmdir(dir.c_str()) != 0 || ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1) != 0))
      ::_exit(92);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string flag = "--crash-test=" + kind;
    ::execl(kVelmora.c_str(), kVelmora.c_str(), flag.c_str(), static_cast<char*>(nullptr));
    ::_exit(91);
  }
  // A run that does not fail is ended, so that it shows as a wrong exit code.
  int status = 0;
  for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 10) {
    if (waited == 30000) ::kill(child, SIGKILL);
    ::usleep(10000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string lldb(const std::string& dump, const std::string& what) {
  std::string command = "lldb --batch -o '" + what + "' -c '" + dump + "' 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

TEST_P(CrashDump, ExitCodeOneAndADumpThatLldbReads) {
  if (!std::filesystem::exists(kVelmora)) GTEST_SKIP() << "built without the GUI program";
#ifdef VELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizers handle fatal signals themselves";
#endif
  velmora::testing::TempDir dir;
  EXPECT_EQ(runVelmoraIn(dir.path(), GetParam().kind), 1);
  std::string dump = dir.file("crashdump.dmp");
  ASSERT_TRUE(std::filesystem::exists(dump));
  std::string backtrace = lldb(dump, "thread backtrace");
  EXPECT_NE(backtrace.find(GetParam().function), std::string::npos) << backtrace;
}

TEST(CrashDumpThreads, AFailingReaderThreadGivesADumpOfEveryThread) {
  if (!std::filesystem::exists(kVelmora)) GTEST_SKIP() << "built without the GUI program";
#ifdef VELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizers handle fatal signals themselves";
#endif
  velmora::testing::TempDir dir;
  EXPECT_EQ(runVelmoraIn(dir.path(), "thread-segv"), 1);
  std::string dump = dir.file("crashdump.dmp");
  ASSERT_TRUE(std::filesystem::exists(dump));
  // The failing thread is the one lldb selects; the main thread waiting for
  // it is there too, with a stack that reaches main.
  EXPECT_NE(lldb(dump, "thread backtrace").find("crashByNullWrite"), std::string::npos);
  std::string all = lldb(dump, "thread backtrace all");
  std::size_t threads = 0;
  for (auto at = all.find("thread #"); at != std::string::npos; at = all.find("thread #", at + 1)) ++threads;
  EXPECT_GT(threads, 1u) << all;
  EXPECT_NE(all.find("crashByNullWriteOnAThread"), std::string::npos) << all;
  EXPECT_NE(all.find("main"), std::string::npos) << all;
}

TEST(CrashDumpPlace, AnUnwritableFolderSendsTheDumpToTheStateFolder) {
  if (!std::filesystem::exists(kVelmora)) GTEST_SKIP() << "built without the GUI program";
#ifdef VELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizers handle fatal signals themselves";
#endif
  velmora::testing::TempDir state;
  velmora::testing::TempDir parent;
  std::string gone = parent.file("gone");
  std::filesystem::create_directories(gone);
  EXPECT_EQ(runVelmoraIn(gone, "segv", state.path()), 1);
  EXPECT_TRUE(std::filesystem::exists(state.file("Velmora/crashdump.dmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CrashDump,
    ::testing::Values(CrashCase{"segv", "crashByNullWrite"}, CrashCase{"bus", "crashByBusError"},
                      CrashCase{"ill", "crashByIllegalInstruction"}, CrashCase{"fpe", "crashByDivisionByZero"},
                      CrashCase{"abort", "crashByAbort"}, CrashCase{"terminate", "crashByUncaughtException"},
                      CrashCase{"alloc", "crashByAllocationFailure"}, CrashCase{"purecall", "crashByPureVirtualCall"}),
    [](const auto& test) { return std::string(test.param.kind); });

}  // namespace
