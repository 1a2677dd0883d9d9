/*
 * Implements the installation lock with flock on a file under the root: clients hold it shared,
 * the updater exclusive, and installationInUse probes with a non-blocking exclusive attempt.
 * Closing the descriptor releases the lock, and O_CLOEXEC keeps started programs from inheriting
 * it.
 */
#include "client/deploy/installation_in_use.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::deploy {

namespace {

// Retries flock when a signal interrupts it; on any other failure closes the file and restores
// errno so callers see flock's reason. Returns -1 when the file cannot be opened either.
int lockInstallation(const std::string& installRoot, int operation) {
  std::string path = installRoot + "/.velmora-running.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) {
      int reason = errno;
      ::close(fd);
      errno = reason;
      return -1;
    }
  }
  return fd;
}

}  // namespace

InstallationInUse::InstallationInUse(const std::string& installRoot) : m_fd(lockInstallation(installRoot, LOCK_SH)) {}

InstallationInUse::~InstallationInUse() {
  if (m_fd >= 0) ::close(m_fd);
}

InstallationExclusive::InstallationExclusive(const std::string& installRoot)
    : m_fd(lockInstallation(installRoot, LOCK_EX)) {}

InstallationExclusive::~InstallationExclusive() {
  if (m_fd >= 0) ::close(m_fd);
}

bool installationInUse(const std::string& installRoot) {
  int fd = lockInstallation(installRoot, LOCK_EX | LOCK_NB);
  // Only a held lock (EWOULDBLOCK) counts as in use; an unopenable lock file reports false.
  if (fd < 0) return errno == EWOULDBLOCK;
  ::close(fd);
  return false;
}

}  // namespace velmora::deploy
