/*
 * Formats and reads decimal texts by working on their digits, so no binary rounding enters a
 * displayed price. formatDecimalText checks the text with isPlainDecimal, splits it into sign,
 * integer digits and fraction digits, and carries rounding through incrementDigits.
 */
#include "client/market/price_text.h"

#include <algorithm>
#include <charconv>

namespace velmora::market {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n\f\v";
  auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

bool isPlainDecimal(std::string_view t) {
  if (t.empty()) return false;
  if (t.find_first_not_of("+-.0123456789") != std::string_view::npos) return false;
  auto signs = std::count_if(t.begin(), t.end(), [](char c) { return c == '+' || c == '-'; });
  if (signs > 1 || (signs == 1 && t[0] != '+' && t[0] != '-')) return false;
  if (std::count(t.begin(), t.end(), '.') > 1) return false;
  // Texts with no digit at all are rejected, while "1." and ".5" pass.
  return t != "+" && t != "-" && t != "." && t != "+." && t != "-.";
}

// Adds one to the last digit of `digits` with carry; true when a carry left
// the top digit.
bool incrementDigits(std::string& digits) {
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

std::string formatDecimalText(std::string_view text, int decimals, bool round) {
  std::string_view t = trimmed(text);
  if (!isPlainDecimal(t)) return std::string(text);
  decimals = std::max(decimals, 0);
  bool negative = t[0] == '-';
  if (t[0] == '+' || t[0] == '-') t.remove_prefix(1);
  auto dot = t.find('.');
  std::string_view integerPart = t.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : t.substr(dot + 1);
  auto firstDigit = integerPart.find_first_not_of('0');
  std::string whole = firstDigit == std::string_view::npos ? "0" : std::string(integerPart.substr(firstDigit));

  auto n = static_cast<std::size_t>(decimals);
  std::string kept(fraction.substr(0, std::min(n, fraction.size())));
  // Rounding is half up on the magnitude. With 2 decimals, "-12.345" keeps "34", sees '5' and ends
  // as "-12.35"; with 0 decimals, "-2.5" becomes "-3".
  bool roundUp = round && fraction.size() > n && fraction[n] >= '5';
  kept.append(n - kept.size(), '0');
  // The carry runs from the fraction into the integer digits. For "9.996" at 2 decimals, the
  // fraction "99" becomes "00" with a carry, the whole "9" becomes "0" with a carry, and a leading
  // '1' makes "10.00". With 0 decimals the empty fraction always carries, so "2.5" becomes "3".
  if (roundUp && incrementDigits(kept) && incrementDigits(whole)) whole.insert(whole.begin(), '1');

  bool zero = whole.find_first_not_of('0') == std::string::npos && kept.find_first_not_of('0') == std::string::npos;
  std::string result = negative && !zero ? "-" : "";
  result += whole;
  if (n > 0) {
    result += '.';
    result += kept;
  }
  return result;
}

double decimalValue(std::string_view text) {
  std::string_view t = trimmed(text);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double value = 0;
  // from_chars rejects a leading '+', which is why it is stripped above. The fixed format reads
  // "1e5" as 1 and "12.5abc" as 12.5, and an out-of-range value gives 0.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
  return ec == std::errc() ? value : 0.0;
}

}  // namespace velmora::market
