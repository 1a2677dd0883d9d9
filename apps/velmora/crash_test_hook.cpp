#include "apps/velmora/crash_test_hook.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace velmora::app {

// Each failure in a function of its own, so that the dump names it.
[[gnu::noinline]] void crashByNullWrite() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

[[gnu::noinline]] void crashByBusError() {
  char name[] = "/tmp/velmora-bus-XXXXXX";
  int fd = ::mkstemp(name);
  ::unlink(name);
  // A page of an empty file: touching it is a bus error.
  auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  std::printf("%d\n", page[0]);
}

[[gnu::noinline]] void crashByIllegalInstruction() {
  __builtin_trap();
}

[[gnu::noinline]] void crashByDivisionByZero() {
  // Both operands unknown, so that the division is really done.
  volatile int one = 1;
  volatile int zero = 0;
  volatile int result = one / zero;
  (void)result;
}

[[gnu::noinline]] void crashByAbort() {
  std::abort();
}

[[gnu::noinline]] void crashByUncaughtException() {
  throw std::runtime_error("crash test");
}

[[gnu::noinline]] void crashByAllocationFailure() {
  volatile std::size_t huge = SIZE_MAX / 4;
  char* block = new char[huge];
  std::printf("%p\n", static_cast<void*>(block));
}

// As a reader thread fails: the main thread waits meanwhile.
[[gnu::noinline]] void crashByNullWriteOnAThread() {
  std::thread reader([] { crashByNullWrite(); });
  reader.join();
}

// Outside an anonymous namespace: the compiler must not assume Derived is
// the only implementation and call it directly.
struct CrashTestBase {
  CrashTestBase() { callFromBase(this); }
  virtual ~CrashTestBase() = default;
  // Through an opaque pointer: during construction the object is still a
  // CrashTestBase, whose pure() is the pure virtual call handler.
  [[gnu::noinline]] static void callFromBase(CrashTestBase* self) {
    CrashTestBase* volatile opaque = self;
    opaque->pure();
  }
  virtual void pure() = 0;
};

struct CrashTestDerived : CrashTestBase {
  void pure() override {}
};

[[gnu::noinline]] void crashByPureVirtualCall() {
  CrashTestDerived derived;
}

void crashIfAsked(int argc, char** argv) {
  const std::string flag = "--crash-test=";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.starts_with(flag)) continue;
    std::string kind = arg.substr(flag.size());
    if (kind == "segv") crashByNullWrite();
    if (kind == "thread-segv") crashByNullWriteOnAThread();
    if (kind == "bus") crashByBusError();
    if (kind == "ill") crashByIllegalInstruction();
    if (kind == "fpe") crashByDivisionByZero();
    if (kind == "abort") crashByAbort();
    if (kind == "terminate") crashByUncaughtException();
    if (kind == "alloc") crashByAllocationFailure();
    if (kind == "purecall") crashByPureVirtualCall();
  }
}

}  // namespace velmora::app
