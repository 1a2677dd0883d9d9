#pragma once

#include <string>

// Profile files with the semantics of the classic Windows profile functions:
// sections and keys match case-insensitively, values are trimmed, a missing
// file, section or key gives the default, and writing creates what is missing
// while keeping every other line of the file as it was.
namespace velmora::platform::ini {

// Longest value a read returns (a 260-byte buffer less its terminator).
constexpr std::size_t kMaxValueLength = 259;

std::string readString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& defaultValue);

// Leading decimal integer of the value (optional sign); a value without
// digits reads as 0; a missing key gives the default.
int readInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue);

// False when the file cannot be written. Writers take turns, the threads of
// this process and other processes alike (an advisory lock on PATH.lock), so
// no write is lost; readers see the old or the new file, never a part.
bool writeString(const std::string& path, const std::string& section, const std::string& key, const std::string& value);

}  // namespace velmora::platform::ini
