#pragma once

#include <string>
#include <string_view>

namespace velmora::desk {

// A decimal text brought to `decimals` digits after the point: rounded half
// up with decimal carry (round) or cut (!round), padded with zeros, no "." for
// 0 decimals, "+" and leading zeros dropped, no "-" on a zero result. A text
// that is not a plain decimal number ("---", "1e5", "1.2.3", "+") comes back
// trimmed and otherwise unchanged.
std::string formatDecimal(std::string_view text, int decimals, bool round = true);

// A plain decimal number: digits with at most one "." and one leading sign.
bool isDecimalText(std::string_view text);

// Contract names are shown without their "(主力)" mark.
std::string withoutMainMark(std::string_view name);

}  // namespace velmora::desk
