#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace velmora::testing {

// A test-case name from free text (gtest takes letters, digits and '_'):
// letters and digits stay and the common signs are spelt out, so that
// different texts give different names.
inline std::string spelledName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
      continue;
    }
    switch (c) {
      case '.':
        name += "Dot";
        break;
      case '-':
        name += "Minus";
        break;
      case '+':
        name += "Plus";
        break;
      case ' ':
        name += "Space";
        break;
      case ':':
        name += "Colon";
        break;
      default:
        name += '_';
        break;
    }
  }
  return name;
}

}  // namespace velmora::testing
