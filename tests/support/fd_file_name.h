#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace velmora::testing {

// The last path component of the file an open descriptor refers to, or "?".
inline std::string fileNameOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[512] = {};
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  std::string path = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
  return path.substr(path.rfind('/') + 1);
}

}  // namespace velmora::testing
