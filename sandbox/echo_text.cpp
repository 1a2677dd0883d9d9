#include "sandbox/echo_text.h"

namespace velmora::sandbox {

std::string cleanEcho(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (out.size() >= 64) break;
    auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || kWireMarks.find(ch) != std::string_view::npos) continue;
    out += ch;
  }
  return out;
}

}  // namespace velmora::sandbox
