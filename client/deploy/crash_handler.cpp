#include "client/deploy/crash_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "client/deploy/minidump_writer.h"
#include "platform/system_paths.h"

namespace velmora::deploy {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAltStackSize = 64 * 1024;

// Everything the handler needs, prepared before any failure.
MinidumpSystem g_system;
char g_fallbackDir[1024];
char g_fallbackPath[1100];
std::atomic<bool> g_entered{false};

void say(const char* text) {
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text, std::strlen(text));
}

int openDump() {
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int fd = ::open(kCrashDumpFileName, flags, 0600);
  if (fd >= 0 || g_fallbackPath[0] == '\0') return fd;
  ::mkdir(g_fallbackDir, 0700);
  return ::open(g_fallbackPath, flags, 0600);
}

void onFatalSignal(int signal, siginfo_t* info, void* context) {
  // A second failing thread waits for the first one's exit.
  if (g_entered.exchange(true)) {
    for (;;) ::pause();
  }
  say("velmora: fatal failure, writing crashdump.dmp\n");
  int fd = openDump();
  if (fd >= 0) {
    writeMinidump(fd, g_system, signal, info, static_cast<const ucontext_t*>(context));
    ::close(fd);
  }
  ::_exit(1);
}

[[noreturn]] void onTerminate() {
  say("velmora: terminate called\n");
  std::abort();
}

void onAllocationFailure() {
  say("velmora: memory allocation failed\n");
  std::abort();
}

void prepareFallback(const std::string& dir) {
  g_fallbackDir[0] = '\0';
  g_fallbackPath[0] = '\0';
  if (dir.empty() || dir.size() + 1 >= sizeof g_fallbackDir) return;
  std::memcpy(g_fallbackDir, dir.c_str(), dir.size() + 1);
  std::string path = dir + "/" + kCrashDumpFileName;
  std::memcpy(g_fallbackPath, path.c_str(), path.size() + 1);
}

}  // namespace

std::string crashDumpFallbackDir() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && *state == '/') return std::string(state) + "/Velmora";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return std::string(home) + "/.local/state/Velmora";
  return {};
}

void CCrashHandler::setProcessExceptionHandlers(const std::string& fallbackDir) {
  g_system = readMinidumpSystem();
  prepareFallback(fallbackDir);
  // The parent of the fallback folder may be missing as well.
  if (auto slash = fallbackDir.rfind('/'); slash != std::string::npos && slash > 0) {
    ::mkdir(fallbackDir.substr(0, slash).c_str(), 0700);
  }
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : kFatalSignals) ::sigaction(s, &action, nullptr);
  std::set_terminate(onTerminate);
  std::set_new_handler(onAllocationFailure);
  setThreadExceptionHandlers();
}

void CCrashHandler::setThreadExceptionHandlers() {
  // Lives as long as the thread may fail; one per thread, never freed.
  stack_t stack{};
  stack.ss_sp = std::malloc(kAltStackSize);
  if (stack.ss_sp == nullptr) return;
  stack.ss_size = kAltStackSize;
  ::sigaltstack(&stack, nullptr);
}

}  // namespace velmora::deploy
