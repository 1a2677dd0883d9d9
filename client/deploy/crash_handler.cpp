/*
 * Installs process-wide handlers that turn a fatal signal into a minidump file and an exit with
 * code 1. setProcessExceptionHandlers gathers the system description and the fallback path ahead
 * of time, so the handler itself uses only static buffers and raw system calls. On a fatal signal,
 * onFatalSignal opens the dump file, stops the other threads with a real-time signal whose handler
 * copies their registers into g_stopped, and passes those contexts to writeMinidump.
 * std::terminate and failed allocations print a line and call std::abort, which raises SIGABRT and
 * so reaches the same handler. Each thread needs an alternate stack from
 * setThreadExceptionHandlers to survive its own stack overflow.
 */
#include "client/deploy/crash_handler.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Each of these is routed to onFatalSignal; SA_RESETHAND puts the default action back after the
// first delivery.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAltStackSize = 64 * 1024;

// Everything the handler needs, prepared before any failure.
MinidumpSystem g_system;
// Fixed arrays so the handler reads paths without allocating; an empty first byte means no
// fallback was prepared.
char g_fallbackDir[1024];
// Large enough for any accepted folder: at most 1022 characters, plus "/" and the 13-character
// file name, plus the terminator, is 1037 bytes.
char g_fallbackPath[1100];
// The first thread to flip this from false writes the dump; any later one parks.
std::atomic<bool> g_entered{false};

// The other threads of the process, stopped by a signal of their own while
// the failing thread writes the dump: each leaves its registers in its slot.
constexpr std::size_t kMaxOtherThreads = 255;
// Total time the failing thread waits for the others to report, checked in 5 ms steps.
constexpr long kStopWaitNs = 500L * 1000 * 1000;
// tid is written by the failing thread before it signals; stopped is set by the target once its
// registers are copied. Atomics because each is written on one thread and read on another.
struct StoppedThread {
  std::atomic<pid_t> tid{0};
  std::atomic<bool> stopped{false};
  ucontext_t context;
  // Private copy of the floating-point state, because the context's fpregs pointer refers into the
  // signal frame on the target's own stack.
  _libc_fpstate fpState;
};
StoppedThread g_stopped[kMaxOtherThreads];
// Compact list of only the threads that did stop, passed to writeMinidump.
MinidumpThread g_others[kMaxOtherThreads];
// Stays 0 until setProcessExceptionHandlers runs, and then stopOtherThreads asks no thread.
int g_stopSignal = 0;
char g_taskEntries[16384];

// Direct write(2) because stdio is not usable inside a signal handler; a failed write is ignored.
void say(const char* text) {
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Current folder first; only when that open fails and a fallback was prepared is the fallback
// folder created (an existing one is fine) and tried. O_TRUNC replaces an older dump.
int openDump() {
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int fd = ::open(kCrashDumpFileName, flags, 0600);
  if (fd >= 0 || g_fallbackPath[0] == '\0') return fd;
  ::mkdir(g_fallbackDir, 0700);
  return ::open(g_fallbackPath, flags, 0600);
}

// Runs on each asked thread. A thread with no slot (one started after the scan) simply returns and
// keeps running; one with a slot stays parked so its stack keeps the state that was captured.
void onStopRequest(int, siginfo_t*, void* context) {
  auto tid = static_cast<pid_t>(::syscall(SYS_gettid));
  for (auto& slot : g_stopped) {
    if (slot.tid.load() != tid) continue;
    std::memcpy(&slot.context, context, sizeof slot.context);
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (uc->uc_mcontext.fpregs != nullptr) {
      std::memcpy(&slot.fpState, uc->uc_mcontext.fpregs, sizeof slot.fpState);
      // Repoints the copy at the slot's own FP state so the saved context stays valid without the
      // signal frame.
      slot.context.uc_mcontext.fpregs = &slot.fpState;
    }
    slot.stopped = true;
    // Held here until the failing thread ends the process.
    for (;;) ::pause();
  }
}

// Asks every other thread for its registers and waits a bounded time for
// them; a thread that blocks the signal is left out of the dump.
std::size_t stopOtherThreads() {
  if (g_stopSignal == 0) return 0;
  int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  pid_t pid = ::getpid();
  std::size_t asked = 0;
  for (;;) {
    // Reads the task directory in 16 KiB chunks until it reports 0 or an error.
    long n = ::syscall(SYS_getdents64, dir, g_taskEntries, sizeof g_taskEntries);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(g_taskEntries + at);
      at += entry->d_reclen;
      pid_t tid = 0;
      // "." and ".." parse as 0 and are skipped by the check below.
      for (const char* c = entry->d_name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
      if (tid <= 0 || tid == self || asked == kMaxOtherThreads) continue;
      g_stopped[asked].tid = tid;
      // The slot is kept only when the signal went out; after a failure the next thread reuses it.
      if (::syscall(SYS_tgkill, pid, tid, g_stopSignal) == 0) ++asked;
    }
  }
  ::close(dir);
  // Up to 100 polls of 5 ms, leaving early once every asked thread has stopped.
  timespec step{0, 5L * 1000 * 1000};
  for (long waited = 0; waited < kStopWaitNs; waited += step.tv_nsec) {
    std::size_t done = 0;
    for (std::size_t i = 0; i < asked; ++i) done += g_stopped[i].stopped ? 1 : 0;
    if (done == asked) break;
    ::nanosleep(&step, nullptr);
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < asked; ++i) {
    if (!g_stopped[i].stopped) continue;
    g_others[count++] = {g_stopped[i].tid.load(), &g_stopped[i].context};
  }
  return count;
}

// Runs on the alternate stack when one exists (SA_ONSTACK). Without a dump file, no thread is
// stopped, but the process still ends with code 1; _exit skips atexit handlers and destructors.
void onFatalSignal(int signal, siginfo_t* info, void* context) {
  // A second failing thread waits for the first one's exit.
  if (g_entered.exchange(true)) {
    for (;;) ::pause();
  }
  say("velmora: fatal failure, writing crashdump.dmp\n");
  int fd = openDump();
  if (fd >= 0) {
    std::size_t others = stopOtherThreads();
    writeMinidump(fd, g_system, signal, info, static_cast<const ucontext_t*>(context), g_others, others);
    ::close(fd);
  }
  ::_exit(1);
}

// std::abort raises SIGABRT, so the dump is written by onFatalSignal.
[[noreturn]] void onTerminate() {
  say("velmora: terminate called\n");
  std::abort();
}

// Aborts instead of returning, since a returning new handler makes operator new retry the
// allocation.
void onAllocationFailure() {
  say("velmora: memory allocation failed\n");
  std::abort();
}

// Both buffers are cleared first, so an empty or too-long folder (1023 characters or more) leaves
// no fallback at all.
void prepareFallback(const std::string& dir) {
  g_fallbackDir[0] = '\0';
  g_fallbackPath[0] = '\0';
  if (dir.empty() || dir.size() + 1 >= sizeof g_fallbackDir) return;
  std::memcpy(g_fallbackDir, dir.c_str(), dir.size() + 1);
  std::string path = dir + "/" + kCrashDumpFileName;
  std::memcpy(g_fallbackPath, path.c_str(), path.size() + 1);
}

// A thread's alternate signal stack, switched off and freed when the thread ends.
struct ThreadAltStack {
  void* memory = nullptr;
  ThreadAltStack() = default;
  ThreadAltStack(const ThreadAltStack&) = delete;
  ThreadAltStack& operator=(const ThreadAltStack&) = delete;
  // Switches the alternate stack off before freeing it, so the kernel never delivers a signal onto
  // released memory.
  ~ThreadAltStack() {
    if (memory == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    std::free(memory);
  }
};

// One per thread; its destructor runs when that thread ends.
thread_local ThreadAltStack t_altStack;

}  // namespace

// Only absolute values count; empty when neither variable is usable, which leaves the handler
// without a fallback.
std::string crashDumpFallbackDir() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && *state == '/') return std::string(state) + "/Velmora";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return std::string(home) + "/.local/state/Velmora";
  return {};
}

void CCrashHandler::setProcessExceptionHandlers(const std::string& fallbackDir) {
  // Collected here because uname and sysconf are not called inside the handler.
  g_system = readMinidumpSystem();
  prepareFallback(fallbackDir);
  // The parent of the fallback folder may be missing as well.
  if (auto slash = fallbackDir.rfind('/'); slash != std::string::npos && slash > 0) {
    ::mkdir(fallbackDir.substr(0, slash).c_str(), 0700);
  }
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  // SA_RESETHAND makes a fault inside the handler take the default action instead of re-entering
  // it.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : kFatalSignals) ::sigaction(s, &action, nullptr);
  // A real-time signal that nothing else in the process uses.
  g_stopSignal = SIGRTMIN + 6;
  struct sigaction stop {};
  stop.sa_sigaction = onStopRequest;
  // A thread without a slot returns from onStopRequest, and SA_RESTART resumes the system call it
  // was in; the full mask keeps other signals out while registers are copied.
  stop.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&stop.sa_mask);
  ::sigaction(g_stopSignal, &stop, nullptr);
  std::set_terminate(onTerminate);
  std::set_new_handler(onAllocationFailure);
  // The calling thread gets its alternate stack here as well.
  setThreadExceptionHandlers();
}

void CCrashHandler::setThreadExceptionHandlers() {
  // At most once per thread; a failed allocation or sigaltstack leaves the thread without an
  // alternate stack, silently.
  if (t_altStack.memory != nullptr) return;
  stack_t stack{};
  stack.ss_sp = std::malloc(kAltStackSize);
  if (stack.ss_sp == nullptr) return;
  stack.ss_size = kAltStackSize;
  if (::sigaltstack(&stack, nullptr) != 0) {
    std::free(stack.ss_sp);
    return;
  }
  // Recorded only after sigaltstack succeeded, so the destructor disables only a stack that was
  // installed.
  t_altStack.memory = stack.ss_sp;
}

}  // namespace velmora::deploy
