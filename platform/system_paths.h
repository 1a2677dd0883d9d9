#pragma once

#include <string>

namespace velmora::platform::paths {

// Full path of the running program, from /proc/self/exe.
std::string executablePath();

// Per-user data folder: $XDG_DATA_HOME, else ~/.local/share. No trailing "/".
std::string userDataDir();

// $TMPDIR, else /tmp. No trailing "/".
std::string tempDir();

// The user's runtime folder for sockets: $XDG_RUNTIME_DIR, else the temp folder.
std::string runtimeDir();

}  // namespace velmora::platform::paths
