#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace velmora::platform::ini {

namespace {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// `crlf`, when given, tells whether the file's first line ends with "\r\n".
std::vector<std::string> readLines(const std::string& path, bool* exists, bool* crlf = nullptr) {
  std::vector<std::string> lines;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
    if (exists) *exists = true;
    return lines;
  }
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  if (crlf) *crlf = false;
  std::string line;
  while (std::getline(in, line)) {
    bool endsInCr = !line.empty() && line.back() == '\r';
    if (crlf && lines.empty()) *crlf = endsInCr;
    if (endsInCr) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "[name]" -> name, otherwise nothing.
std::optional<std::string> sectionName(const std::string& line) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  auto close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return trim(t.substr(1, close - 1));
}

// "key=value" -> key, otherwise nothing. Comment lines have no key.
std::optional<std::string> keyName(const std::string& line) {
  std::string t = trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  auto eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return trim(t.substr(0, eq));
}

std::optional<std::string> findValue(const std::string& path, const std::string& section, const std::string& key) {
  bool inSection = false;
  for (const auto& line : readLines(path, nullptr)) {
    if (auto name = sectionName(line)) {
      inSection = equalsNoCase(*name, section);
      continue;
    }
    if (!inSection) continue;
    auto k = keyName(line);
    if (k && equalsNoCase(*k, key)) {
      std::string value = trim(line.substr(line.find('=') + 1));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return std::nullopt;
}

// An exclusive advisory lock on a file of its own, held for the object's life.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    while (::flock(m_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(m_fd);
        m_fd = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes a temporary file of a name of its own beside `path`, flushes it to
// the disk and renames it over `path`, so that a reader sees the old or the
// new text, never a part. The file keeps the mode of the one it replaces;
// a new one is owner-only (it may hold the installation's keys).
bool replaceFile(const std::string& path, const std::string& text) {
  std::string tmp = path + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old {};
  bool ok = (::stat(path.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, text) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

FileState fileState(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) return FileState::TooLarge;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileState::Unreadable;
  char buffer[4096];
  FileState state = FileState::Readable;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) state = FileState::Unreadable;
    if (n <= 0) break;
    if (std::memchr(buffer, '\0', static_cast<std::size_t>(n)) != nullptr) {
      state = FileState::Damaged;
      break;
    }
  }
  ::close(fd);
  return state;
}

std::string readString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  std::string value = findValue(path, section, key).value_or(defaultValue);
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

int readInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue) {
  auto value = findValue(path, section, key);
  if (!value) return defaultValue;
  const char* p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  long long result = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) != 0) {
    result = result * 10 + (*p++ - '0');
    if (result > 0xFFFFFFFFLL) break;
  }
  // The classic function returns the low 32 bits of what it parsed.
  auto bits = static_cast<unsigned int>(static_cast<unsigned long long>(negative ? -result : result));
  return static_cast<int>(bits);
}

bool writeString(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
  // Read, change and replace as one step, against the other threads of this
  // process (the mutex) and against other processes (the lock file).
  static std::mutex writers;
  std::lock_guard guard(writers);
  FileLock lock(path + ".lock");
  if (!lock.held()) return false;
  // A file that cannot be read whole is left as it is: rewriting it from
  // what was read would lose the rest.
  FileState state = fileState(path);
  if (state != FileState::Readable && state != FileState::Missing) return false;
  bool crlf = false;
  std::vector<std::string> lines = readLines(path, nullptr, &crlf);
  std::string newLine = key + "=" + value;

  bool inSection = false;
  std::optional<std::size_t> sectionEnd;  // index after the last line of the section
  bool written = false;
  for (std::size_t i = 0; i < lines.size() && !written; ++i) {
    if (auto name = sectionName(lines[i])) {
      if (inSection) break;
      inSection = equalsNoCase(*name, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (!trim(lines[i]).empty()) sectionEnd = i + 1;
    auto k = keyName(lines[i]);
    if (k && equalsNoCase(*k, key)) {
      lines[i] = newLine;
      written = true;
    }
  }
  if (!written) {
    if (sectionEnd) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), newLine);
    } else {
      lines.push_back("[" + section + "]");
      lines.push_back(newLine);
    }
  }

  std::ostringstream text;
  // The file keeps its line endings (scripts and editors of either kind
  // edit it); a new one gets this system's.
  const char* end = crlf ? "\r\n" : "\n";
  for (const auto& line : lines) text << line << end;
  return replaceFile(path, text.str());
}

}  // namespace velmora::platform::ini
