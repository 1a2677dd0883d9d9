/*
 * Works out the program's path and the per-user folders from the environment, with fallbacks. An
 * empty variable counts as unset, and trailing slashes are removed from the folders.
 */
#include "platform/system_paths.h"

#include <pwd.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>

namespace velmora::platform::paths {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string homeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  // Without HOME, uses the password database entry of the real user, then /tmp.
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/tmp";
}

}  // namespace

std::string executablePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminator; one byte is held back and the length comes from n.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string userDataDir() {
  return withoutTrailingSlash(envOr("XDG_DATA_HOME", homeDir() + "/.local/share"));
}

std::string tempDir() {
  return withoutTrailingSlash(envOr("TMPDIR", "/tmp"));
}

std::string runtimeDir() {
  return withoutTrailingSlash(envOr("XDG_RUNTIME_DIR", tempDir()));
}

}  // namespace velmora::platform::paths
