/*
 * Turns jansson JSON values into display text and checks a reply's integer returnCode.
 */
#include "client/market/json_text.h"

#include <algorithm>
#include <cstdio>

namespace velmora::market {

std::string valueText(const json_t* value) {
  if (value == nullptr) return {};
  // Strings keep their stored length, so embedded NUL bytes survive.
  if (json_is_string(value)) return std::string(json_string_value(value), json_string_length(value));
  char buffer[64];
  if (json_is_integer(value)) {
    // Whole: amounts and volumes pass the int range.
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(json_integer_value(value)));
    return buffer;
  }
  if (json_is_real(value)) {
    // Reals print with six decimals, so 3.5 gives "3.500000"; text longer than the buffer is
    // printed again into a string sized from snprintf's count, and the trailing NUL is dropped.
    int n = std::snprintf(buffer, sizeof buffer, "%f", json_real_value(value));
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
      std::string big(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
      std::snprintf(big.data(), big.size(), "%f", json_real_value(value));
      big.resize(big.size() - 1);
      return big;
    }
    return buffer;
  }
  // Null, booleans, objects, arrays and a missing member give an empty text.
  return {};
}

std::string memberText(const json_t* object, const char* key) {
  return valueText(json_object_get(object, key));
}

bool returnCodeIs200(const json_t* answer) {
  const json_t* code = json_object_get(answer, "returnCode");
  return json_is_integer(code) && json_integer_value(code) == 200;
}

}  // namespace velmora::market
