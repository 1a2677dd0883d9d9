/*
 * Converts text between UTF-8 and GBK at the socket and frames outgoing messages; pure-ASCII text
 * passes through unchanged because it is the same in both.
 */
#include "sandbox/wire_text.h"

#include "platform/text_codec.h"

namespace velmora::sandbox::wire {

namespace {

bool isAscii(std::string_view text) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string toWire(std::string_view utf8) {
  // Quote pushes are plain ASCII; skip the converter for them.
  return isAscii(utf8) ? std::string(utf8) : platform::text::utf8ToGbkLossy(utf8);
}

std::string fromWire(std::string_view gbk) {
  return isAscii(gbk) ? std::string(gbk) : platform::text::gbkToUtf8Lossy(gbk);
}

std::string frame(std::string_view utf8Text, Framing framing) {
  std::string payload = toWire(utf8Text);
  // The header counts the converted bytes, so "ab" becomes "^^2~~ab".
  if (framing == Framing::Caret) return "^^" + std::to_string(payload.size()) + "~~" + payload;
  if (payload.size() < 2 || payload.compare(payload.size() - 2, 2, "#@") != 0) payload += "#@";
  return payload;
}

}  // namespace velmora::sandbox::wire
