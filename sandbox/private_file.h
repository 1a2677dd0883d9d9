#pragma once

#include <string>

namespace velmora::sandbox {

// Replaces `path` with `bytes` through a temporary file and a rename, so a
// reader sees the old file or the new one, never half of it. The file is
// owner-only (0600): the sandbox keeps password digests and account state.
// False, with the reason in *error, when any step fails.
bool writePrivateFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace velmora::sandbox
