#pragma once

#include <cstdint>
#include <string>

// Profile files with the semantics of the classic Windows profile functions:
// sections and keys match case-insensitively, values are trimmed, a missing
// file, section or key gives the default, and writing creates what is missing
// while keeping every other line of the file as it was.
namespace velmora::platform::ini {

// Longest value a read returns (a 260-byte buffer less its terminator).
constexpr std::size_t kMaxValueLength = 259;

// No profile file is larger: a bigger one is not read (every read would
// take it whole) and never written.
constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

enum class FileState {
  Missing,  // reads give the defaults; a write creates it
  Readable,
  Unreadable,  // exists but cannot be opened (permissions): reads give the defaults, writes refuse
  TooLarge,    // over kMaxFileBytes: reads give the defaults, writes refuse
  Damaged,     // holds NUL bytes, which no text file does: read as far as it goes, writes refuse
};
FileState fileState(const std::string& path);

std::string readString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& defaultValue);

// Leading decimal integer of the value (optional sign); a value without
// digits reads as 0; a missing key gives the default.
int readInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue);

// False when the file cannot be written, or is there but unreadable, too
// large or damaged (a write would lose what it holds). Writers take turns, the threads of
// this process and other processes alike (an advisory lock on PATH.lock), so
// no write is lost; readers see the old or the new file, never a part.
bool writeString(const std::string& path, const std::string& section, const std::string& key, const std::string& value);

}  // namespace velmora::platform::ini
