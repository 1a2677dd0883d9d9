/*
 * Provides file helpers for the order databases. Files are classified by their first 16 bytes,
 * created with owner-only permissions, and moved aside with their journal companions under a
 * timestamped name that never overwrites an existing file. Renames and creations are followed by
 * an fsync of the parent folder so that they survive a crash. Non-overwriting moves rely on Linux
 * renameat2 with RENAME_NOREPLACE.
 */
#include "client/store/db_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace velmora::store {

namespace {

// These are the 16 bytes, terminator included, that every unencrypted SQLite file starts with.
constexpr std::array<char, 16> kPlainHeader = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                               'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The stamp is 15 characters, which fits easily in the 32-byte buffer.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
  // With RENAME_NOREPLACE the call fails with EEXIST instead of replacing `to`.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool exists(const std::string& path) {
  struct stat st {};
  // lstat makes even a dangling symlink count as taken, so its name is never reused.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

FileKind inspectFile(const std::string& path) {
  struct stat st {};
  // Only ENOENT means Missing; any other stat error is reported as Unreadable.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? FileKind::Missing : FileKind::Unreadable;
  if (!S_ISREG(st.st_mode)) return FileKind::Unreadable;
  if (st.st_size == 0) return FileKind::Empty;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileKind::Unreadable;
  std::array<char, 16> head{};
  ssize_t got = ::read(fd, head.data(), head.size());
  ::close(fd);
  // A file shorter than 16 bytes, or one whose first bytes differ, is reported as Other.
  if (got == static_cast<ssize_t>(head.size()) && head == kPlainHeader) return FileKind::PlainSqlite;
  return FileKind::Other;
}

std::string describeKind(FileKind kind) {
  switch (kind) {
    case FileKind::Empty:
      return "文件为空";
    case FileKind::PlainSqlite:
      return "文件未加密";
    case FileKind::Other:
      return "当前密码和以前的密码都无法解密，或文件已损坏";
    default:
      return "文件无法读取";
  }
}

bool createOwnerOnlyFile(const std::string& path) {
  // O_EXCL fails when the path exists and O_NOFOLLOW refuses a symlink, so only a brand-new file
  // is created. The folder sync then makes its name durable.
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return syncParentFolder(path);
}

void makeOwnerOnly(const std::string& path) {
  struct stat st {};
  // chmod runs only when the permission bits differ, and its failure is ignored.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) != 0600) ::chmod(path.c_str(), 0600);
}

std::optional<std::string> moveFileAside(const std::string& path) {
  const std::string base = path + ".damaged-" + timeStamp();
  // Example: the base name is tried first, then base-2 up to base-999. A name is skipped when it
  // or its "-journal" exists, or when a racing rename takes it (EEXIST).
  for (int n = 1; n < 1000; ++n) {
    std::string target = n == 1 ? base : base + "-" + std::to_string(n);
    if (exists(target) || exists(target + "-journal")) continue;
    if (!renameNoReplace(path, target)) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    // A journal or log left beside the fresh file would be played back into it.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
      // A companion file that fails to move is left where it is, and the main file still counts as
      // moved.
      if (exists(path + companion)) renameNoReplace(path + companion, target + companion);
    }
    syncParentFolder(path);
    return target;
  }
  return std::nullopt;
}

void removeFileAndJournal(const std::string& path) {
  ::unlink(path.c_str());
  for (const char* companion : {"-journal", "-wal", "-shm"}) ::unlink((path + companion).c_str());
}

bool syncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool syncParentFolder(const std::string& path) {
  auto slash = path.rfind('/');
  // Example: "db" gives ".", "/db" gives "/", and "a/b/db" gives "a/b".
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool placeFile(const std::string& from, const std::string& to) {
  if (!renameNoReplace(from, to)) return false;
  syncParentFolder(to);
  return true;
}

bool replaceFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  syncParentFolder(to);  // the rename happened either way
  return true;
}

}  // namespace velmora::store
