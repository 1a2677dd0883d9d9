/*
 * Converts text between GBK and UTF-8 through iconv, opening one converter per call. The strict
 * functions pass no replacement, so the first byte that does not convert ends the call with its
 * offset. The lossy functions return pure ASCII input unchanged; otherwise they replace each bad
 * byte and carry on.
 */
#include "platform/text_codec.h"

#include <iconv.h>
#include <cerrno>

namespace velmora::platform::text {

namespace {

// iconv descriptors are not thread-safe; each call opens its own.
class Converter {
 public:
  // iconv_open signals failure with (iconv_t)-1, which valid() tests; convert then reports an
  // error without calling iconv.
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; on a bad sequence either stops (strict) or emits
  // `replacement` and skips one byte.
  std::optional<std::string> convert(std::string_view in, const char* replacement, ConversionError* error) {
    if (!valid()) {
      if (error) *error = {0, "iconv does not support this conversion"};
      return std::nullopt;
    }
    std::string out;
    // A two-byte GBK character becomes three UTF-8 bytes, so 100 input bytes reserve 158.
    out.reserve(in.size() * 3 / 2 + 8);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      std::size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      // Output is appended before the error check so that bytes converted ahead of a bad sequence
      // are kept.
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r != static_cast<std::size_t>(-1)) continue;
      // E2BIG only means the 4096-byte buffer filled; the next round starts with an empty buffer.
      if (errno == E2BIG) continue;
      // src stops at the failing byte. EINVAL marks a sequence cut off by the end of the input.
      auto offset = static_cast<std::size_t>(src - in.data());
      if (replacement == nullptr) {
        if (error) {
          *error = {offset, (errno == EINVAL ? "incomplete character at byte " : "invalid character at byte ") +
                                std::to_string(offset)};
        }
        return std::nullopt;
      }
      out += replacement;
      ++src;
      --srcLeft;
      // Resets the shift state after the skipped byte before conversion resumes.
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t m_cd;
};

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk, ConversionError* error) {
  return Converter("UTF-8", "GBK").convert(gbk, nullptr, error);
}

std::optional<std::string> utf8ToGbk(std::string_view utf8, ConversionError* error) {
  return Converter("GBK", "UTF-8").convert(utf8, nullptr, error);
}

std::string gbkToUtf8Lossy(std::string_view gbk) {
  // Pure ASCII is the common case on the wire and converts to itself.
  bool ascii = true;
  for (char c : gbk) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return std::string(gbk);
  // With a replacement given, convert fails only when iconv cannot open this pair, which yields an
  // empty string.
  return Converter("UTF-8", "GBK").convert(gbk, "\xEF\xBF\xBD", nullptr).value_or(std::string());
}

std::string utf8ToGbkLossy(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return std::string(utf8);
  return Converter("GBK", "UTF-8").convert(utf8, "?", nullptr).value_or(std::string());
}

}  // namespace velmora::platform::text
