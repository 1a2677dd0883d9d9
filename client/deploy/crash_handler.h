#pragma once

#include <string>

namespace velmora::deploy {

// One process-wide crash handler. A fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT), std::terminate (an uncaught exception, a pure virtual
// call), and a failed allocation write "crashdump.dmp" in the minidump format
// and end the process with exit code 1. The dump goes to the current folder,
// or to `fallbackDir` when that cannot be written. SIGINT and SIGTERM are
// left to the program: they end it in order.
class CCrashHandler {
 public:
  // Once at start-up, before the main window exists. Also gives the calling
  // thread the alternate stack that lets a stack overflow be dumped.
  static void setProcessExceptionHandlers(const std::string& fallbackDir);
  // Every other thread that should survive its own stack overflow long
  // enough to be dumped.
  static void setThreadExceptionHandlers();
};

// Where the dump goes when the current folder is not writable:
// $XDG_STATE_HOME/Velmora, else ~/.local/state/Velmora.
std::string crashDumpFallbackDir();

inline constexpr const char* kCrashDumpFileName = "crashdump.dmp";

}  // namespace velmora::deploy
