#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sandbox/options.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing {

// A seeded sandbox with every port ephemeral and no simulated customers.
inline sandbox::Options ephemeralSandboxOptions(std::uint64_t seed, int quoteIntervalMs) {
  sandbox::Options options;
  options.gatewayPort = 0;
  options.adminPort = 0;
  options.basePort = 0;
  options.seed = seed;
  options.seeded = true;
  options.quoteIntervalMs = quoteIntervalMs;
  options.simIntervalMs = 0;
  return options;
}

// bin/ and usr/ of an install root; the account's order databases go under
// the root too, not under the home folder.
inline void prepareInstallRoot(const TempDir& root) {
  std::filesystem::create_directories(root.path() + "/bin");
  std::filesystem::create_directories(root.path() + "/usr");
  ::setenv("XDG_DATA_HOME", (root.path() + "/data").c_str(), 1);
}

}  // namespace velmora::testing
