/*
 * Implements the text helpers the reply decoders share: cutting at separators, picking fields,
 * taking tags out, reading and writing numbers, and cutting UTF-8 text to GBK widths. Each
 * function stands alone and keeps no state. Cuts and searches return views into the caller's text
 * rather than copies. Number reading tries a fast path for short plain decimals before
 * std::from_chars. Fixed-point writing uses an exact integer path below 2^53 before std::to_chars,
 * so neither depends on the process locale.
 */
#include "client/records/text_ops.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace velmora::gateway::wire {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  return text.substr(i);
}

// Byte length of the UTF-8 character starting with `lead`; stray bytes count one.
std::size_t charLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  // An empty separator would match at every position, so it returns the text whole. So does a text
  // too short to hold a separator and anything more: "@" split at "@" gives "@", not two empty
  // pieces.
  if (separator.empty() || text.size() <= separator.size()) {
    pieces.push_back(text);
    return pieces;
  }
  std::size_t pos = 0;
  for (std::size_t hit = text.find(separator); hit != std::string_view::npos; hit = text.find(separator, pos)) {
    pieces.push_back(text.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  // Only a non-empty remainder becomes a piece, which is why "a@@b@" splits into "a", "" and "b".
  if (pos < text.size()) pieces.push_back(text.substr(pos));
  return pieces;
}

std::vector<std::string_view> replies(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  for (std::size_t hit = text.find("#@"); hit != std::string_view::npos; hit = text.find("#@", pos)) {
    // The cut sits behind the mark, so "x#@y#@z" gives "x#@", "y#@" and "z".
    out.push_back(text.substr(pos, hit + 2 - pos));
    pos = hit + 2;
  }
  if (pos < text.size()) out.push_back(text.substr(pos));
  return out;
}

std::string_view field(std::string_view text, std::size_t n) {
  // Walks the cut without building every piece; same pieces as split(text, "@").
  if (text.size() <= 1) return n == 0 ? text : std::string_view();
  std::size_t pos = 0;
  for (std::size_t index = 0;; ++index) {
    std::size_t hit = text.find('@', pos);
    if (hit == std::string_view::npos) {
      // As in split, the remainder counts only when non-empty, so field("a@b@", 2) is empty.
      if (pos < text.size() && index == n) return text.substr(pos);
      return {};
    }
    if (index == n) return text.substr(pos, hit - pos);
    pos = hit + 1;
  }
}

std::string_view tail(std::string_view text) {
  std::size_t at = text.rfind('@');
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

std::vector<std::string_view> bracketItems(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> items;
  std::size_t pos = 0;
  while (items.size() < limit) {
    std::size_t open = text.find('[', pos);
    std::size_t close = text.find(']', pos);
    // Both searches start behind the previous item, so "[a][b]" gives "a" and "b". In "[a[b]c]"
    // the first "]" closes the item "a[b" and nothing follows.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) break;
    items.push_back(text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  return items;
}

std::string removeAll(std::string_view text, std::string_view tag) {
  if (tag.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // Matches are sought in the input, never in the output, so pieces joined by a removal form no
  // new match: taking "ab" out of "aabb" leaves "ab".
  for (std::size_t hit = text.find(tag); hit != std::string_view::npos; hit = text.find(tag, pos)) {
    out.append(text.substr(pos, hit - pos));
    pos = hit + tag.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string removeChar(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text) {
    if (x != c) out.push_back(x);
  }
  return out;
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::int64_t readInteger(std::string_view text) {
  text = skipSpace(text);
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;  // accumulated as a negative number, whose range is the larger
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // The check is exact because (min + digit) / 10 truncates toward zero, which rounds a negative
    // bound up. So value * 10 - digit stays in range exactly when value is not below it, and an
    // overflow saturates to the limit of the sign.
    if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) {
      return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  // A positive text worth 2^63 lands exactly on the minimum, which has no positive counterpart, so
  // it saturates too. "12ab" reads 12 and a lone sign reads 0.
  return value == std::numeric_limits<std::int64_t>::min() ? kMax : -value;
}

std::int32_t readInt32(std::string_view text) {
  std::int64_t value = readInteger(text);
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

namespace {

// Plain decimals ("45.12", "-0.5", "130") with at most 15 digits: the digits
// as an integer and one division by an exact power of ten round the same as
// from_chars does. Anything else (exponents, long mantissas, "inf") takes
// the full path.
bool readPlainDecimal(std::string_view text, double& value) {
  constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = 0;
  bool point = false;
  bool sawDigit = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      // A sixteenth significant digit could pass 2^53, where the integer is no longer exact. It
      // would also run past the power table, so such texts take the full path.
      if (count == 15) return false;
      digits = digits * 10 + static_cast<unsigned>(c - '0');
      sawDigit = true;
      // Leading zeros of the integer part add nothing to digits, so "000045.12" counts four
      // digits. Every digit after the point counts because it also raises the divisor.
      if (digits != 0 || point) ++count;  // leading zeros of the integer part take no room
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Reading stops at the first character that is neither a digit nor the first point, so
  // "45.12abc" reads 45.12, but a number with an exponent must go to from_chars.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) return false;
  if (!sawDigit) return false;
  // "45.12" gives digits 4512 and fraction 2, so the value is 4512 / 100.
  value = static_cast<double>(digits) / kPowers[fraction];
  return true;
}

}  // namespace

double readNumber(std::string_view text) {
  text = skipSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
    // from_chars takes no leading '+', and the fast path takes no sign at all, so the sign is
    // handled here and applied at the end. A second sign, as in "--5", reads 0.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) return 0.0;
  }
  double value = 0.0;
  if (readPlainDecimal(text, value)) return negative ? -value : value;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, as the C library does.
    std::string_view used(text.data(), static_cast<std::size_t>(end - text.data()));
    std::size_t e = used.find_first_of("eE");
    // A minus right after the exponent letter in the consumed text reads as underflow to zero; any
    // other out-of-range text reads as infinity. The sign comes afterwards, so "-1e999" is
    // negative infinity.
    bool tiny = e != std::string_view::npos && e + 1 < used.size() && used[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

namespace {

// "%f" of doubles below 2^53 in magnitude, exactly: the value is m * 2^e, so
// value * 10^6 is an integer quotient and a remainder of a power of two,
// rounded half to even as the full conversion does. Returns the length
// written, or 0 when the value is out of that range.
std::size_t writeSmallFixed(double value, char* out) {
  // The comparison is negated so that NaN, for which every comparison is false, takes the fallback
  // along with infinities and large values.
  if (!(std::fabs(value) < 9007199254740992.0)) return 0;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fractionBits = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t mantissa = biased == 0 ? fractionBits : fractionBits | (std::uint64_t{1} << 52);
  const int exponent = biased == 0 ? -1074 : biased - 1075;
  __extension__ using Wide = unsigned __int128;
  const Wide scaled = static_cast<Wide>(mantissa) * 1000000u;  // below 2^73
  Wide micros = 0;
  // Below 2^53 the exponent is at most 0, so this branch shifts by nothing.
  if (exponent >= 0) {
    micros = scaled << exponent;
  } else if (-exponent < 128) {
    const int shift = -exponent;
    micros = scaled >> shift;
    const Wide rest = scaled & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    // This rounds half to even on the dropped bits. For 1.0 (mantissa 2^52, exponent -52), the
    // shift leaves 1000000 with no rest, giving "1.000000". A rest of exactly half rounds up only
    // when micros is odd.
    if (rest > half || (rest == half && (micros & 1) != 0)) ++micros;
  }
  char* p = out;
  // The sign is taken from the bit, so -0.0, and negatives that round to zero, print "-0.000000"
  // as printf does.
  if (negative) *p++ = '-';
  const auto whole = static_cast<std::uint64_t>(micros / 1000000u);
  auto part = static_cast<std::uint32_t>(micros % 1000000u);
  p = std::to_chars(p, p + 20, whole).ptr;
  *p++ = '.';
  // Writing the six digits right to left keeps the fraction's leading zeros: 0.05 gives part 50000
  // and "050000".
  for (int i = 5; i >= 0; --i) {
    p[i] = static_cast<char>('0' + part % 10);
    part /= 10;
  }
  return static_cast<std::size_t>(p + 6 - out);
}

}  // namespace

void assignFixed(std::string& target, double value) {
  char buffer[512];  // the largest double has 309 integer digits
  std::size_t length = writeSmallFixed(value, buffer);
  if (length == 0) {
    // Values writeSmallFixed refuses take the general conversion: magnitudes of 2^53 or more,
    // infinities and NaN. If that conversion fails, the target reads "0.000000".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (error != std::errc()) {
      target = "0.000000";
      return;
    }
    length = static_cast<std::size_t>(end - buffer);
  }
  target.assign(buffer, length);
}

std::string formatFixed(double value) {
  std::string text;
  assignFixed(text, value);
  return text;
}

std::string_view gbkHead(std::string_view utf8, std::size_t bytes) {
  std::size_t pos = 0;
  std::size_t used = 0;
  while (pos < utf8.size()) {
    std::size_t length = std::min(charLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
    std::size_t width = length == 1 ? 1 : 2;
    // Cutting stops at the first character that does not fit, so "a中b" cut to 3 bytes gives "a中"
    // (1 + 2).
    if (used + width > bytes) break;
    used += width;
    pos += length;
  }
  return utf8.substr(0, pos);
}

std::string_view gbkTail(std::string_view utf8, std::size_t bytes) {
  // Character starts are only known from the front, so measure the whole
  // text first and drop from the front what does not fit.
  std::size_t total = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t length = std::min(charLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
    total += length == 1 ? 1 : 2;
    pos += length;
  }
  // This second walk drops whole characters from the front until the rest fits: "a中b" measures 4,
  // and for 3 bytes dropping "a" leaves "中b".
  std::size_t pos = 0;
  while (total > bytes && pos < utf8.size()) {
    std::size_t length = std::min(charLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
    total -= length == 1 ? 1 : 2;
    pos += length;
  }
  return utf8.substr(pos);
}

}  // namespace velmora::gateway::wire
