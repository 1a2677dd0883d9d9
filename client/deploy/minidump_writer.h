#pragma once

#include <signal.h>
#include <sys/types.h>
#include <ucontext.h>

#include <cstddef>
#include <cstdint>

namespace velmora::deploy {

// What a minidump needs to know of the system; read once at start-up, since
// the writer may not ask for it inside a signal handler.
struct MinidumpSystem {
  std::uint8_t processors = 1;
  std::uint32_t majorVersion = 0;  // kernel release, e.g. 6.1.0
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 0;
};
MinidumpSystem readMinidumpSystem();

// A thread of the process as it was stopped: its id and registers.
struct MinidumpThread {
  pid_t tid = 0;
  const ucontext_t* context = nullptr;
};

// Writes a minidump to `fd`: header, system info, misc info (process id), the
// exception (signal, code, address) with the failing thread's context, the
// thread list (the failing thread, then `others`) with each thread's context
// and stack, the module list with ELF build ids (from /proc/self/maps) and the
// memory list. Async-signal-safe: no allocation, no locks, only static
// buffers, so it runs once per process. x86-64 only; elsewhere it writes
// nothing and returns false.
bool writeMinidump(int fd, const MinidumpSystem& system, int signal, const siginfo_t* info, const ucontext_t* context,
                   const MinidumpThread* others = nullptr, std::size_t otherCount = 0);

}  // namespace velmora::deploy
