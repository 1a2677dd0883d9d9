/*
 * Writes the bytes to "path.tmp", forces them to disk, closes the file and renames it over the
 * path. Any failure removes the temporary file and sets the error text from errno.
 */
#include "sandbox/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora::sandbox {

bool writePrivateFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::string temp = path + ".tmp";
  // O_TRUNC empties a leftover temporary file. Mode 0600 applies only when the file is created,
  // which is why fchmod follows.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::fchmod(fd, 0600) == 0;  // an older temporary file may have other bits
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the
      // loop cannot spin forever.
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    // Putting `&& ok` last makes fsync and close run even after a failed write, so the descriptor
    // is always closed. fsync before the rename puts the new content on disk before the name
    // points to it.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
  }
  return ok;
}

}  // namespace velmora::sandbox
