#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace velmora::tool {

// What reading an input gave. A folder, a missing or unreadable file and a
// read error are all Failed, with the reason in `problem`.
enum class ReadResult { Read, TooLarge, Failed };

// Reads the file at `path`, or `in` for "-", keeping at most `limit` bytes:
// an input that holds more answers TooLarge without reading the rest.
ReadResult readInput(const std::string& path, std::istream& in, std::size_t limit, std::string& bytes,
                     std::string& problem);

// Writes (creates or truncates) the file at `path`, or `out` for "-". False
// with the reason in `problem` when the path cannot be opened or written.
bool writeOutput(const std::string& path, std::ostream& out, const std::string& bytes, std::string& problem);

// Empty when `path` names a readable regular file, else why it does not.
std::string unreadableFile(const std::string& path);

}  // namespace velmora::tool
