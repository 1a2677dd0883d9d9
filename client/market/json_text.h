#pragma once

#include <jansson.h>

#include <memory>
#include <string>
#include <string_view>

namespace velmora::market {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

// Parses a whole text; null when it is not JSON. JSON_ALLOW_NUL keeps
// texts with embedded zero bytes whole.
inline JsonPtr parseJson(std::string_view text, json_error_t* error = nullptr) {
  json_error_t local;
  return JsonPtr(json_loadb(text.data(), text.size(), JSON_ALLOW_NUL, error ? error : &local), &json_decref);
}

// The value rule of the services' members: a string as is, an integer
// "%d", a real "%f", anything else (missing included) an empty text.
std::string memberText(const json_t* object, const char* key);
std::string valueText(const json_t* value);

// The integer 200 as "returnCode" (a string "200" does not count).
bool returnCodeIs200(const json_t* answer);

}  // namespace velmora::market
