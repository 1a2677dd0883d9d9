/*
 * Copies whole UTF-8 characters, skipping control bytes and wire marks, until the next kept
 * character would pass 64 bytes.
 */
#include "sandbox/echo_text.h"

namespace velmora::sandbox {

std::string cleanEcho(std::string_view text) {
  constexpr std::size_t kMaxBytes = 64;
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    auto lead = static_cast<unsigned char>(text[at]);
    // Whole UTF-8 characters only: a cut one would come back as "?".
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string_view character = text.substr(at, length);
    at += length;
    // Wire marks are checked only on single-byte characters.
    if (lead < 0x20 || (length == 1 && kWireMarks.find(character[0]) != std::string_view::npos)) continue;
    if (out.size() + character.size() > kMaxBytes) break;
    out += character;
  }
  return out;
}

}  // namespace velmora::sandbox
