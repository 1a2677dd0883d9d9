#pragma once

#include <string>
#include <string_view>

namespace velmora::market {

// Brings a decimal text to exactly `decimals` fraction digits: the text is
// trimmed; a text that is empty or not a plain decimal number (one optional
// leading sign, digits, at most one ".") comes back unchanged. "+" is
// dropped, leading zeros of the integer part go, the fraction is rounded half
// up with decimal carry (`round`) or cut, then padded with zeros; a zero
// result carries no "-".
std::string formatDecimalText(std::string_view text, int decimals, bool round);

// A price as the board shows it: rounded to the contract's precision.
inline std::string formatPrice(std::string_view text, int precision) {
  return formatDecimalText(text, precision, true);
}

// The leading decimal number of a text, 0 when it has none (as the C
// library's atof reads it, without locale or hexadecimal forms).
double decimalValue(std::string_view text);

}  // namespace velmora::market
