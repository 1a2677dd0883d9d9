#pragma once

#include <optional>
#include <string>
#include <string_view>

// The gateways speak GBK; everything inside the program is UTF-8.
namespace velmora::platform::text {

struct ConversionError {
  std::size_t offset = 0;  // byte offset of the first byte that did not convert
  std::string message;
};

// Strict conversions: nothing (and the error) when a byte sequence does not convert.
std::optional<std::string> gbkToUtf8(std::string_view gbk, ConversionError* error = nullptr);
std::optional<std::string> utf8ToGbk(std::string_view utf8, ConversionError* error = nullptr);

// For bytes from the network: every byte that does not convert becomes U+FFFD.
std::string gbkToUtf8Lossy(std::string_view gbk);
// For texts to the network: every character GBK lacks becomes "?".
std::string utf8ToGbkLossy(std::string_view utf8);

}  // namespace velmora::platform::text
