#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 checks for texts that come from outside (stdin, files, arguments).
namespace velmora::platform::utf8 {

// The text with every byte that does not belong to a well-formed UTF-8
// sequence (RFC 3629: no overlong forms, surrogates or code points past
// U+10FFFF) replaced by U+FFFD; a valid text comes back unchanged.
std::string repaired(std::string_view text);

// The longest prefix of at most `maxBytes` bytes that does not end inside a
// UTF-8 sequence.
std::string_view prefix(std::string_view text, std::size_t maxBytes);

}  // namespace velmora::platform::utf8
