#pragma once

#include <optional>
#include <string>
#include <vector>

// The keys of earlier passwords, kept beside the databases so that a file a
// re-key did not reach (a crash in the middle) can still be opened and
// carried over. The record is encrypted and authenticated (AES-256-GCM)
// under a key derived from the current database key: only the holder of
// the current password can read it, and what it reveals protects the same
// files the current key does.
namespace velmora::store {

inline constexpr const char* kPreviousKeysFile = "PK";
inline constexpr std::size_t kPreviousKeysKept = 4;

// The keys stored at `path` under `currentKey`; empty when the file is
// missing or does not open with that key.
std::vector<std::string> readPreviousKeys(const std::string& path, const std::string& currentKey);

// Replaces the record atomically (owner-only temporary file, sync, rename):
// `keys`, newest first, at most kPreviousKeysKept, encrypted under `currentKey`.
bool writePreviousKeys(const std::string& path, const std::string& currentKey, const std::vector<std::string>& keys);

}  // namespace velmora::store
