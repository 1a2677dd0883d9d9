/*
 * Formats decimal texts by working on their digits, so no binary floating-point rounding enters
 * the result.
 */
#include "client/desk/decimal_text.h"

#include <algorithm>

#include "client/records/text_ops.h"

namespace velmora::desk {

namespace {

bool isPlainDecimal(std::string_view t) {
  // This accepts "+1.5", ".5", "5." and "-0". It rejects "1-", "1.2.3", and a lone sign or point.
  if (t.empty() || t.find_first_not_of("+-.0123456789") != std::string_view::npos) return false;
  auto signs = std::count_if(t.begin(), t.end(), [](char c) { return c == '+' || c == '-'; });
  if (signs > 1 || (signs == 1 && t[0] != '+' && t[0] != '-')) return false;
  if (std::count(t.begin(), t.end(), '.') > 1) return false;
  return t != "+" && t != "-" && t != "." && t != "+." && t != "-.";
}

}  // namespace

bool isDecimalText(std::string_view text) {
  return isPlainDecimal(text);
}

std::string formatDecimal(std::string_view text, int decimals, bool round) {
  std::string_view t = gateway::wire::trim(text);
  // A text that is not a plain decimal comes back trimmed.
  if (!isPlainDecimal(t)) return std::string(t);
  // A negative digit count is treated as 0.
  decimals = std::max(decimals, 0);
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  std::size_t dot = t.find('.');
  std::string whole(t.substr(0, dot));
  std::string fraction(dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1));
  // Leading zeros are stripped, and an all-zero integer part becomes "0".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  bool carry = false;
  if (fraction.size() > static_cast<std::size_t>(decimals)) {
    // Only the first digit that is dropped decides the carry. For "2.345" at 2 decimals that digit
    // is 5, so "234" becomes "235" and the result is "2.35".
    carry = round && fraction[static_cast<std::size_t>(decimals)] >= '5';
    fraction.resize(static_cast<std::size_t>(decimals));
  }
  fraction.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
  // Carry through the fraction, then through the integer part.
  std::string digits = whole + fraction;
  for (std::size_t i = digits.size(); carry && i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      carry = false;
    }
  }
  // A carry out of the top digit adds a new one. "9.995" at 2 decimals gives "999", which carries
  // to "000", then to "1000", so the result is "10.00".
  if (carry) digits.insert(digits.begin(), '1');
  std::size_t wholeSize = digits.size() - fraction.size();
  std::string result = digits.substr(0, wholeSize);
  if (decimals > 0) result += "." + digits.substr(wholeSize);
  // "-0.001" at 2 decimals becomes "0.00", so no minus sign is written.
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (negative && !zero) ? "-" + result : result;
}

std::string withoutMainMark(std::string_view name) {
  // Every occurrence of the mark is removed, not only the first.
  return gateway::wire::removeAll(name, "(主力)");
}

}  // namespace velmora::desk
