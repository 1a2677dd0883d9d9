/*
 * Reads a whole input under a byte limit and writes a whole output, each from a path or, for "-",
 * from the given stream. unreadableFile checks a path ahead of time with the same open and folder
 * test that readInput uses. Descriptors are held by a wrapper that closes them, and read and write
 * calls interrupted by a signal are retried.
 */
#include "apps/velmora-tool/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

namespace velmora::tool {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The descriptor is closed on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  // The result of close(2): a write error may only show there.
  bool close() {
    int fd = m_fd;
    // Cleared before closing so that the destructor never closes the same number again, even when
    // close fails.
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

std::string reason(int error) {
  return std::strerror(error);
}

ReadResult readStream(std::istream& in, std::size_t limit, std::string& bytes, std::string& problem) {
  char chunk[kChunk];
  // The read fails on the last, short chunk, yet gcount still holds its bytes, so they are
  // appended before the loop ends.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    std::size_t n = static_cast<std::size_t>(in.gcount());
    // Checked before appending: with limit 100 and 90 bytes kept, a 20-byte chunk answers TooLarge
    // and leaves the 90 bytes in bytes.
    if (bytes.size() + n > limit) return ReadResult::TooLarge;
    bytes.append(chunk, n);
  }
  if (in.bad()) {
    problem = "read error";
    return ReadResult::Failed;
  }
  return ReadResult::Read;
}

}  // namespace

ReadResult readInput(const std::string& path, std::istream& in, std::size_t limit, std::string& bytes,
                     std::string& problem) {
  // Earlier content is dropped, so only this input counts toward the limit.
  bytes.clear();
  if (path == "-") return readStream(in, limit, bytes, problem);
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    problem = reason(errno);
    return ReadResult::Failed;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    problem = reason(errno);
    return ReadResult::Failed;
  }
  if (S_ISDIR(info.st_mode)) {
    problem = reason(EISDIR);
    return ReadResult::Failed;
  }
  // A regular file's size decides before reading; pipes and devices are caught by the check inside
  // the loop.
  if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > limit) return ReadResult::TooLarge;
  char chunk[kChunk];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    // A read interrupted by a signal is retried, not reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = reason(errno);
      return ReadResult::Failed;
    }
    // Zero means end of file, so an empty file answers Read with empty bytes.
    if (n == 0) return ReadResult::Read;
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return ReadResult::TooLarge;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

bool writeOutput(const std::string& path, std::ostream& out, const std::string& bytes, std::string& problem) {
  if (path == "-") {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      problem = "write error";
      return false;
    }
    return true;
  }
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    problem = reason(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop resumes at done until all are written.
    ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = reason(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!file.close()) {
    problem = reason(errno);
    return false;
  }
  return true;
}

std::string unreadableFile(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return reason(errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return reason(errno);
  // Only folders are refused; any other kind of file that opens counts as readable.
  if (S_ISDIR(info.st_mode)) return reason(EISDIR);
  return {};
}

}  // namespace velmora::tool
