/*
 * Writes a minidump for x86-64 Linux from inside a signal handler, using static buffers,
 * /proc/self/maps and raw writes. writeMinidump parses the maps for modules (readable files mapped
 * from offset 0 that have an executable mapping) and for each thread's stack mapping, reads each
 * module's GNU build id through process_vm_readv, and computes every stream's file offset before
 * writing a byte. It then writes the file strictly in that order through Output, which buffers
 * small records in g_out and streams memory ranges straight from the process. readMinidumpSystem
 * runs earlier, outside the handler. On other architectures writeMinidump writes nothing and
 * returns false.
 */
#include "client/deploy/minidump_writer.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace velmora::deploy {

namespace {

// Stream types and constants of the minidump format.
constexpr std::uint32_t kSignature = 0x504d444d;  // "MDMP"
constexpr std::uint32_t kVersion = 0xa793;
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kMiscInfoStream = 15;
constexpr std::uint16_t kArchitectureAmd64 = 9;
constexpr std::uint32_t kPlatformLinux = 0x8201;
constexpr std::uint32_t kCvElfBuildId = 0x4270454c;      // "BpEL"
constexpr std::uint32_t kContextAmd64Full = 0x0010000f;  // control, integer, segments, floating point
// Size of one AMD64 context record: putContext writes 256 bytes of header and registers, the
// 512-byte FXSAVE image and 464 zero bytes.
constexpr std::size_t kContextSize = 1232;
// Must equal the number of entry calls in writeMinidump's directory.
constexpr std::size_t kStreamCount = 6;

constexpr std::size_t kMaxModules = 512;
constexpr std::size_t kMaxBuildId = 32;
constexpr std::size_t kMaxPath = 512;
// Each stack is cut to this many bytes counted up from its start just below the stack pointer.
constexpr std::size_t kMaxStack = 256 * 1024;
// Bytes of code kept around the instruction pointer, half before it, clipped to the module.
constexpr std::size_t kCodeAround = 256;
// The failing thread plus up to 255 stopped ones, matching the crash handler's slot count.
constexpr std::size_t kMaxThreads = 256;

// start and end grow over consecutive mappings of the same file; executable is true when any of
// those mappings has x.
struct Module {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  char path[kMaxPath] = {};
  std::size_t pathLength = 0;
  std::uint8_t buildId[kMaxBuildId] = {};
  std::size_t buildIdLength = 0;
  bool executable = false;
};

// Static: the writer runs at most once, inside a signal handler.
char g_maps[1 << 19];
// A maps file longer than the buffer is cut off, and later mappings are then not seen.
Module g_modules[kMaxModules];
char g_out[1 << 16];
// A PT_NOTE segment larger than this is skipped.
char g_notes[4096];
// Scratch for one path; each toUtf16 call overwrites it, so it is converted again right before
// each name is written.
std::uint16_t g_name[kMaxPath];

// Sequential writer over a static buffer.
class Output {
 public:
  explicit Output(int fd) : m_fd(fd) {}
  std::size_t position() const { return m_position; }
  bool ok() const { return m_ok; }

  // Flushes when the buffer is full and silently stops once a write failed; m_position counts
  // every accepted byte, so the planned offsets can be checked at the end.
  void put(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      if (m_used == sizeof g_out) flush();
      if (!m_ok) return;
      std::size_t n = size < sizeof g_out - m_used ? size : sizeof g_out - m_used;
      std::memcpy(g_out + m_used, p, n);
      m_used += n;
      m_position += n;
      p += n;
      size -= n;
    }
  }
  template <class T>
  void value(T v) {
    put(&v, sizeof v);
  }
  void zeros(std::size_t n) {
    static const char kZeros[64] = {};
    while (n > 0) {
      std::size_t k = n < sizeof kZeros ? n : sizeof kZeros;
      put(kZeros, k);
      n -= k;
    }
  }
  // Example: at position 362, alignTo(8) writes 6 zero bytes and reaches 368.
  void alignTo(std::size_t alignment) {
    if (m_position % alignment != 0) zeros(alignment - m_position % alignment);
  }
  // Process memory straight to the file, without a copy.
  void putMemory(std::uint64_t address, std::size_t size) {
    flush();
    const char* p = reinterpret_cast<const char*>(address);
    while (m_ok && size > 0) {
      ssize_t n = ::write(m_fd, p, size);
      if (n <= 0) {
        m_ok = false;
        return;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
      m_position += static_cast<std::size_t>(n);
    }
  }
  // m_used is reset even after a failure, so later puts do not keep the stale bytes.
  void flush() {
    std::size_t done = 0;
    while (m_ok && done < m_used) {
      ssize_t n = ::write(m_fd, g_out + done, m_used - done);
      if (n <= 0) m_ok = false;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    m_used = 0;
  }

 private:
  int m_fd;
  std::size_t m_used = 0;
  std::size_t m_position = 0;
  bool m_ok = true;
};

// Leaves one byte for the terminating NUL that the parsers below stop on.
std::size_t readMaps() {
  int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t used = 0;
  while (used < sizeof g_maps - 1) {
    ssize_t n = ::read(fd, g_maps + used, sizeof g_maps - 1 - used);
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  g_maps[used] = '\0';
  return used;
}

// Lower-case digits only, as the maps file writes them; p is left on the first non-hex character.
std::uint64_t parseHex(const char*& p) {
  std::uint64_t v = 0;
  for (;; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      v = v * 16 + static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      v = v * 16 + static_cast<std::uint64_t>(c - 'a' + 10);
    } else {
      return v;
    }
  }
}

void skipField(const char*& p) {
  while (*p != ' ' && *p != '\n' && *p != '\0') ++p;
  while (*p == ' ') ++p;
}

// The end of the mapping that holds `address` (a thread's stack), 0 when none.
std::uint64_t mappingEnd(std::uint64_t address) {
  // Reads only the start-end pair of each line; used for the stacks of the stopped threads.
  const char* p = g_maps;
  while (*p != '\0') {
    std::uint64_t start = parseHex(p);
    ++p;
    std::uint64_t end = parseHex(p);
    if (address >= start && address < end) return end;
    while (*p != '\n' && *p != '\0') ++p;
    if (*p == '\n') ++p;
  }
  return 0;
}

// Copies process memory without touching it directly: a page that is gone
// (a truncated file) gives an error instead of a second fault.
bool safeRead(void* to, std::uint64_t from, std::size_t size) {
  // Reads through the kernel from this same process; a short read counts as failure.
  iovec local{to, size};
  iovec remote{reinterpret_cast<void*>(from), size};
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// The ELF build id from the module's mapped headers and notes.
void readBuildId(Module& m) {
  // Needs a 64-bit ELF header at the first mapped byte of the module; anything else keeps an empty
  // build id.
  Elf64_Ehdr header{};
  if (!safeRead(&header, m.start, sizeof header)) return;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_phentsize != sizeof(Elf64_Phdr)) {
    return;
  }
  std::uint64_t bias = m.start;
  bool biasFound = false;
  // Pass 0 takes the load bias from the first PT_LOAD: a module mapped at 0x7f0000001000 whose
  // segment says p_vaddr 0x1000 gets bias 0x7f0000000000. Pass 1 reads each PT_NOTE at bias plus
  // its p_vaddr.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr ph{};
      if (!safeRead(&ph, m.start + header.e_phoff + std::uint64_t(i) * sizeof ph, sizeof ph)) return;
      if (pass == 0) {
        if (ph.p_type == PT_LOAD && !biasFound) {
          bias = m.start - (ph.p_vaddr & ~std::uint64_t{0xfff});
          biasFound = true;
        }
        continue;
      }
      if (ph.p_type != PT_NOTE || ph.p_memsz > sizeof g_notes) continue;
      if (!safeRead(g_notes, bias + ph.p_vaddr, ph.p_memsz)) continue;
      std::size_t at = 0;
      while (at + sizeof(Elf64_Nhdr) <= ph.p_memsz) {
        Elf64_Nhdr n{};
        std::memcpy(&n, g_notes + at, sizeof n);
        std::size_t name = at + sizeof n;
        // Name and descriptor are padded to 4 bytes: with namesz 4 ("GNU" and its NUL) and descsz
        // 20, desc is at+16 and the next note at+36.
        std::size_t desc = name + ((n.n_namesz + 3) & ~3u);
        std::size_t next = desc + ((n.n_descsz + 3) & ~3u);
        if (next > ph.p_memsz) break;
        if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 && std::memcmp(g_notes + name, "GNU", 4) == 0) {
          // Ids longer than 32 bytes are truncated.
          m.buildIdLength = n.n_descsz < kMaxBuildId ? n.n_descsz : kMaxBuildId;
          std::memcpy(m.buildId, g_notes + desc, m.buildIdLength);
          return;
        }
        at = next;
      }
    }
  }
}

// Modules (files mapped from offset 0) and the stack mapping around `sp`.
std::size_t collectModules(std::uint64_t sp, std::uint64_t& stackEnd) {
  // Each maps line reads "start-end perms offset device inode path"; the fields are taken in that
  // order.
  std::size_t count = 0;
  const char* p = g_maps;
  while (*p != '\0') {
    const char* line = p;
    std::uint64_t start = parseHex(p);
    ++p;
    std::uint64_t end = parseHex(p);
    while (*p == ' ') ++p;
    bool readable = *p == 'r';
    // The third permission character is x for executable mappings.
    bool executable = p[0] != '\0' && p[1] != '\0' && p[2] == 'x';
    skipField(p);  // perms
    std::uint64_t offset = parseHex(p);
    while (*p == ' ') ++p;
    skipField(p);  // device
    skipField(p);  // inode
    const char* path = p;
    while (*p != '\n' && *p != '\0') ++p;
    std::size_t pathLength = static_cast<std::size_t>(p - path);
    if (*p == '\n') ++p;
    // The failing thread's stack end comes from this same pass, so writeMinidump need not call
    // mappingEnd for it.
    if (sp >= start && sp < end) stackEnd = end;
    // Anonymous mappings and pseudo paths such as [stack] never become modules.
    if (pathLength == 0 || path[0] != '/' || pathLength >= kMaxPath || line == p) continue;
    Module* last = count > 0 ? &g_modules[count - 1] : nullptr;
    // A mapping of the same file right after a module extends it, before the offset check, so the
    // later segments (nonzero offsets) join the module found at offset 0.
    if (last != nullptr && last->pathLength == pathLength && std::memcmp(last->path, path, pathLength) == 0) {
      if (end > last->end) last->end = end;
      last->executable = last->executable || executable;
      continue;
    }
    // A file first seen at a nonzero offset or unreadable is dropped, as is every new file once
    // 512 modules exist.
    if (offset != 0 || !readable || count == kMaxModules) continue;
    Module& m = g_modules[count++];
    m.start = start;
    m.end = end;
    std::memcpy(m.path, path, pathLength);
    m.path[pathLength] = '\0';
    m.pathLength = pathLength;
    m.buildIdLength = 0;
    m.executable = executable;
  }
  // Only files with code are modules (not mapped data files).
  std::size_t kept = 0;
  // Compacts the array in place and reads build ids only for the modules kept.
  for (std::size_t i = 0; i < count; ++i) {
    if (!g_modules[i].executable) continue;
    if (kept != i) g_modules[kept] = g_modules[i];
    readBuildId(g_modules[kept++]);
  }
  return kept;
}

// UTF-8 path to UTF-16 (unpaired or invalid bytes become U+FFFD).
std::size_t toUtf16(const char* text, std::size_t length) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < length && out + 2 < kMaxPath;) {
    auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0xfffd;
    std::size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xe0) == 0xc0 && i + 1 < length) {
      cp = ((c & 0x1fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3fu);
      n = 2;
    } else if ((c & 0xf0) == 0xe0 && i + 2 < length) {
      cp = ((c & 0x0fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3fu);
      n = 3;
    } else if ((c & 0xf8) == 0xf0 && i + 3 < length) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3fu) << 12) |
           ((static_cast<unsigned char>(text[i + 2]) & 0x3fu) << 6) | (static_cast<unsigned char>(text[i + 3]) & 0x3fu);
      n = 4;
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      g_name[out++] = static_cast<std::uint16_t>(0xd800 + (cp >> 10));
      g_name[out++] = static_cast<std::uint16_t>(0xdc00 + (cp & 0x3ff));
    } else {
      g_name[out++] = static_cast<std::uint16_t>(cp);
    }
  }
  return out;
}

// 4-byte length, the UTF-16 units, a 2-byte NUL, rounded to 4: 10 units give 26, stored as 28.
std::size_t stringSize(std::size_t units) {
  std::size_t size = 4 + units * 2 + 2;
  return (size + 3) & ~std::size_t{3};
}

// 4-byte signature plus the id, rounded to 4: a 20-byte id takes 24 bytes; no id takes none.
std::size_t cvSize(const Module& m) {
  return m.buildIdLength == 0 ? 0 : ((4 + m.buildIdLength + 3) & ~std::size_t{3});
}

#if defined(__x86_64__)
// Fills exactly kContextSize bytes; ds, es and ss are written as 0 and the debug registers as
// zeros.
void putContext(Output& out, const ucontext_t* uc) {
  const greg_t* g = uc->uc_mcontext.gregs;
  auto reg = [&](int index) { return static_cast<std::uint64_t>(g[index]); };
  out.zeros(48);  // home addresses
  out.value<std::uint32_t>(kContextAmd64Full);
  const auto* fp = uc->uc_mcontext.fpregs;
  out.value<std::uint32_t>(fp != nullptr ? fp->mxcsr : 0);
  // The Linux context packs cs in bits 0-15, gs in 16-31 and fs in 32-47.
  std::uint64_t segments = reg(REG_CSGSFS);
  out.value<std::uint16_t>(static_cast<std::uint16_t>(segments & 0xffff));          // cs
  out.value<std::uint16_t>(0);                                                      // ds
  out.value<std::uint16_t>(0);                                                      // es
  out.value<std::uint16_t>(static_cast<std::uint16_t>((segments >> 32) & 0xffff));  // fs
  out.value<std::uint16_t>(static_cast<std::uint16_t>((segments >> 16) & 0xffff));  // gs
  out.value<std::uint16_t>(0);                                                      // ss
  out.value<std::uint32_t>(static_cast<std::uint32_t>(reg(REG_EFL)));
  out.zeros(6 * 8);  // debug registers
  for (int r : {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI, REG_R8, REG_R9, REG_R10,
                REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP}) {
    out.value<std::uint64_t>(reg(r));
  }
  // The FXSAVE image is the same 512 bytes in both layouts.
  if (fp != nullptr) {
    out.put(fp, 512);
  } else {
    out.zeros(512);
  }
  out.zeros(kContextSize - 256 - 512);  // vector registers and the branch records
}
#endif

}  // namespace

// Runs before any failure. The processor count is clamped to a byte, with 255 for unknown; a
// release such as "6.5.0-rc" gives 6, 5 and 0.
MinidumpSystem readMinidumpSystem() {
  MinidumpSystem system;
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  system.processors = static_cast<std::uint8_t>(processors > 0 && processors < 256 ? processors : 255);
  utsname name{};
  if (::uname(&name) == 0) {
    char* p = name.release;
    system.majorVersion = static_cast<std::uint32_t>(std::strtoul(p, &p, 10));
    if (*p == '.') system.minorVersion = static_cast<std::uint32_t>(std::strtoul(p + 1, &p, 10));
    if (*p == '.') system.buildNumber = static_cast<std::uint32_t>(std::strtoul(p + 1, &p, 10));
  }
  return system;
}

bool writeMinidump(int fd, const MinidumpSystem& system, int signal, const siginfo_t* info, const ucontext_t* context,
                   const MinidumpThread* others, std::size_t otherCount) {
#if !defined(__x86_64__)
  (void)fd;
  (void)system;
  (void)signal;
  (void)info;
  (void)context;
  (void)others;
  (void)otherCount;
  return false;
#else
  // Without a context no dump is written.
  if (context == nullptr) return false;
  const greg_t* g = context->uc_mcontext.gregs;
  auto rip = static_cast<std::uint64_t>(g[REG_RIP]);
  auto rsp = static_cast<std::uint64_t>(g[REG_RSP]);

  // The failing thread first, then the others that were stopped.
  static MinidumpThread threads[kMaxThreads];
  static std::uint64_t stackStarts[kMaxThreads];
  static std::uint64_t stackSizes[kMaxThreads];
  std::size_t threadCount = 0;
  // Slot 0 is the failing thread; others without a context are left out.
  threads[threadCount++] = {static_cast<pid_t>(::syscall(SYS_gettid)), context};
  for (std::size_t i = 0; i < otherCount && threadCount < kMaxThreads; ++i) {
    if (others[i].context != nullptr) threads[threadCount++] = others[i];
  }

  readMaps();
  std::uint64_t failingStackEnd = 0;
  std::size_t modules = collectModules(rsp, failingStackEnd);
  // Each stack from just below the red zone up to the end of its mapping.
  std::uint32_t stackRanges = 0;
  for (std::size_t t = 0; t < threadCount; ++t) {
    auto sp = static_cast<std::uint64_t>(threads[t].context->uc_mcontext.gregs[REG_RSP]);
    // A stopped thread whose stack mapping is not found gets end 0 and so no memory range.
    std::uint64_t end = t == 0 ? failingStackEnd : mappingEnd(sp);
    // 128 bytes below the stack pointer, rounded down to 16: sp 0x7ffc1238 gives 0x7ffc11b0. The
    // size runs to the mapping end, capped at 256 KiB.
    stackStarts[t] = (sp - 128) & ~std::uint64_t{15};
    stackSizes[t] = end > stackStarts[t] ? end - stackStarts[t] : 0;
    if (stackSizes[t] > kMaxStack) stackSizes[t] = kMaxStack;
    if (stackSizes[t] > 0) ++stackRanges;
  }
  // The code around the faulting instruction, when it is in a module.
  std::uint64_t codeStart = 0;
  std::uint64_t codeSize = 0;
  for (std::size_t i = 0; i < modules; ++i) {
    const Module& m = g_modules[i];
    // When several modules match, the last one decides the window.
    if (rip >= m.start && rip < m.end) {
      codeStart = rip - kCodeAround / 2 < m.start ? m.start : rip - kCodeAround / 2;
      codeSize = codeStart + kCodeAround > m.end ? m.end - codeStart : kCodeAround;
    }
  }

  // Layout: header, directory, the fixed streams, the contexts, the lists,
  // then the variable parts (names, build ids, memory).
  const std::size_t directory = 32;
  const std::size_t systemInfo = directory + kStreamCount * 12;  // 104
  const std::size_t csdString = systemInfo + 56;                 // 160
  const std::size_t miscInfo = csdString + 8;                    // 168
  const std::size_t exception = miscInfo + 24;                   // 192
  // The exception stream's own size of 168 includes its 15 parameter slots.
  const std::size_t contextAt = exception + 168;                 // 360, then one per thread
  const std::size_t threadList = contextAt + kContextSize * threadCount;
  // Thread list: a 4-byte count and 48 bytes per thread. With 3 threads it starts at 360 + 3 *
  // 1232 = 4056, is 148 bytes long, and the memory list follows at 4208.
  const std::size_t threadListSize = 4 + 48 * threadCount;
  const std::size_t memoryList = (threadList + threadListSize + 7) & ~std::size_t{7};
  const std::uint32_t memoryRanges = stackRanges + (codeSize > 0 ? 1 : 0);
  // Memory descriptors are 16 bytes and module records 108, each list after a 4-byte count and
  // aligned to 8.
  const std::size_t moduleList = (memoryList + 4 + 16 * memoryRanges + 7) & ~std::size_t{7};
  std::size_t variable = moduleList + 4 + 108 * modules;
  variable = (variable + 7) & ~std::size_t{7};
  std::size_t moduleData = variable;
  for (std::size_t i = 0; i < modules; ++i) {
    // The converted length is used here only for the size; the names are converted again when
    // written.
    variable += stringSize(toUtf16(g_modules[i].path, g_modules[i].pathLength)) + cvSize(g_modules[i]);
  }
  // Stacks follow in thread order from this 16-aligned offset, the code window right after them.
  const std::size_t memoryData = (variable + 15) & ~std::size_t{15};
  std::size_t stacksSize = 0;
  for (std::size_t t = 0; t < threadCount; ++t) stacksSize += stackSizes[t];
  const std::size_t codeData = memoryData + stacksSize;

  Output out(fd);
  // Header.
  out.value<std::uint32_t>(kSignature);
  out.value<std::uint32_t>(kVersion);
  out.value<std::uint32_t>(kStreamCount);
  out.value<std::uint32_t>(directory);
  out.value<std::uint32_t>(0);
  // The stream header keeps a 32-bit time stamp of the failure.
  out.value<std::uint32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
  out.value<std::uint64_t>(0);
  // Directory.
  auto entry = [&](std::uint32_t type, std::size_t size, std::size_t at) {
    out.value<std::uint32_t>(type);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(size));
    out.value<std::uint32_t>(static_cast<std::uint32_t>(at));
  };
  entry(kSystemInfoStream, 56, systemInfo);
  entry(kMiscInfoStream, 24, miscInfo);
  entry(kExceptionStream, 168, exception);
  entry(kThreadListStream, threadListSize, threadList);
  entry(kMemoryListStream, 4 + 16 * memoryRanges, memoryList);
  entry(kModuleListStream, 4 + 108 * modules, moduleList);
  // System info.
  out.value<std::uint16_t>(kArchitectureAmd64);
  out.value<std::uint16_t>(0);
  out.value<std::uint16_t>(0);
  out.value<std::uint8_t>(system.processors);
  out.value<std::uint8_t>(1);  // workstation
  out.value<std::uint32_t>(system.majorVersion);
  out.value<std::uint32_t>(system.minorVersion);
  out.value<std::uint32_t>(system.buildNumber);
  out.value<std::uint32_t>(kPlatformLinux);
  // Points at the empty text written just after this stream.
  out.value<std::uint32_t>(csdString);
  out.value<std::uint16_t>(0);
  out.value<std::uint16_t>(0);
  out.zeros(24);  // processor information
  // An empty service-pack text.
  out.value<std::uint32_t>(0);
  out.zeros(4);
  // Misc info: the process id.
  out.value<std::uint32_t>(24);
  // Flag 1 marks the process id field as filled.
  out.value<std::uint32_t>(1);
  out.value<std::uint32_t>(static_cast<std::uint32_t>(::getpid()));
  out.zeros(12);
  // Exception.
  out.value<std::uint32_t>(static_cast<std::uint32_t>(threads[0].tid));
  out.value<std::uint32_t>(0);
  // The signal number takes the exception code slot and si_code the flags slot.
  out.value<std::uint32_t>(static_cast<std::uint32_t>(signal));
  out.value<std::uint32_t>(info != nullptr ? static_cast<std::uint32_t>(info->si_code) : 0);
  out.value<std::uint64_t>(0);
  bool faultAddress = info != nullptr && (signal == SIGSEGV || signal == SIGBUS);
  // SIGSEGV and SIGBUS report the faulting address; other signals report the instruction pointer.
  out.value<std::uint64_t>(faultAddress ? reinterpret_cast<std::uint64_t>(info->si_addr) : rip);
  out.value<std::uint32_t>(0);
  out.value<std::uint32_t>(0);
  out.zeros(15 * 8);
  out.value<std::uint32_t>(kContextSize);
  // Points at the failing thread's context, the first of the contexts.
  out.value<std::uint32_t>(contextAt);
  // Contexts, one per thread.
  for (std::size_t t = 0; t < threadCount; ++t) putContext(out, threads[t].context);
  // Thread list.
  out.value<std::uint32_t>(static_cast<std::uint32_t>(threadCount));
  // Walks the memory area in thread order; a thread with no stack range gets offset 0.
  std::size_t stackAt = memoryData;
  for (std::size_t t = 0; t < threadCount; ++t) {
    out.value<std::uint32_t>(static_cast<std::uint32_t>(threads[t].tid));
    out.zeros(12);  // suspend count, priority class, priority
    out.value<std::uint64_t>(0);
    out.value<std::uint64_t>(stackStarts[t]);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(stackSizes[t]));
    out.value<std::uint32_t>(static_cast<std::uint32_t>(stackSizes[t] > 0 ? stackAt : 0));
    out.value<std::uint32_t>(kContextSize);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(contextAt + kContextSize * t));
    stackAt += stackSizes[t];
  }
  out.alignTo(8);
  // Memory list.
  out.value<std::uint32_t>(memoryRanges);
  // Restarted so the memory list repeats the same offsets as the thread list.
  stackAt = memoryData;
  for (std::size_t t = 0; t < threadCount; ++t) {
    if (stackSizes[t] == 0) continue;
    out.value<std::uint64_t>(stackStarts[t]);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(stackSizes[t]));
    out.value<std::uint32_t>(static_cast<std::uint32_t>(stackAt));
    stackAt += stackSizes[t];
  }
  if (codeSize > 0) {
    out.value<std::uint64_t>(codeStart);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(codeSize));
    out.value<std::uint32_t>(static_cast<std::uint32_t>(codeData));
  }
  out.alignTo(8);
  // Module list.
  out.value<std::uint32_t>(static_cast<std::uint32_t>(modules));
  // Each module's name, then its build-id record, follow in the variable area.
  std::size_t at = moduleData;
  for (std::size_t i = 0; i < modules; ++i) {
    const Module& m = g_modules[i];
    std::size_t nameSize = stringSize(toUtf16(m.path, m.pathLength));
    out.value<std::uint64_t>(m.start);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(m.end - m.start));
    out.value<std::uint32_t>(0);  // checksum
    out.value<std::uint32_t>(0);  // time stamp
    out.value<std::uint32_t>(static_cast<std::uint32_t>(at));
    out.zeros(52);  // version information
    out.value<std::uint32_t>(static_cast<std::uint32_t>(m.buildIdLength == 0 ? 0 : 4 + m.buildIdLength));
    out.value<std::uint32_t>(static_cast<std::uint32_t>(m.buildIdLength == 0 ? 0 : at + nameSize));
    out.zeros(8 + 16);  // misc record, reserved
    at += nameSize + cvSize(m);
  }
  out.alignTo(8);
  // Written in the same order and sizes as the offsets computed above, so each record lands where
  // the lists point.
  for (std::size_t i = 0; i < modules; ++i) {
    const Module& m = g_modules[i];
    std::size_t units = toUtf16(m.path, m.pathLength);
    std::size_t begin = out.position();
    out.value<std::uint32_t>(static_cast<std::uint32_t>(units * 2));
    out.put(g_name, units * 2);
    out.value<std::uint16_t>(0);
    out.zeros(stringSize(units) - (out.position() - begin));
    if (m.buildIdLength > 0) {
      begin = out.position();
      out.value<std::uint32_t>(kCvElfBuildId);
      out.put(m.buildId, m.buildIdLength);
      out.zeros(cvSize(m) - (out.position() - begin));
    }
  }
  // Pads up to memoryData, the 16-aligned offset of the first stack.
  out.alignTo(16);
  for (std::size_t t = 0; t < threadCount; ++t) {
    if (stackSizes[t] > 0) out.putMemory(stackStarts[t], stackSizes[t]);
  }
  if (codeSize > 0) out.putMemory(codeStart, codeSize);
  out.flush();
  // True only when every write worked and the file ends exactly where the layout said it would; an
  // unreadable memory range gives false.
  return out.ok() && out.position() == codeData + codeSize;
#endif
}

}  // namespace velmora::deploy
