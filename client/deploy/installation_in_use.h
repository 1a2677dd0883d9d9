#pragma once

#include <string>

namespace velmora::deploy {

// Every running client of an installation holds a shared lock on
// <root>/.velmora-running.lock for its life; the updater takes the lock
// exclusively before it replaces the programs, so it waits for every client
// (windowed or headless) to end instead of ending them. The lock goes with
// the process, however it ends; it is not passed to programs the client
// starts.
class InstallationInUse {
 public:
  explicit InstallationInUse(const std::string& installRoot);
  ~InstallationInUse();
  InstallationInUse(const InstallationInUse&) = delete;
  InstallationInUse& operator=(const InstallationInUse&) = delete;

  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// The updater's side: blocks until no client of the installation runs, then
// keeps the clients out until the object goes.
class InstallationExclusive {
 public:
  explicit InstallationExclusive(const std::string& installRoot);
  ~InstallationExclusive();
  InstallationExclusive(const InstallationExclusive&) = delete;
  InstallationExclusive& operator=(const InstallationExclusive&) = delete;

  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// True when some client of the installation runs now (does not wait).
bool installationInUse(const std::string& installRoot);

}  // namespace velmora::deploy
