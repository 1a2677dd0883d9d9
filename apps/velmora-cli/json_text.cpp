/*
 * Wraps the jansson calls the console lines rely on, so that a string field or a dump always
 * yields text and a repeated user input stays short.
 */
#include "apps/velmora-cli/json_text.h"

#include <cstdlib>

#include "platform/utf8.h"

namespace velmora::cli {

json_t* jsonText(const std::string& value) {
  if (json_t* s = json_stringn(value.data(), value.size())) return s;
  std::string repaired = platform::utf8::repaired(value);
  return json_stringn(repaired.data(), repaired.size());
}

std::string echoed(const std::string& input) {
  constexpr std::size_t kMaxEcho = 64;
  if (input.size() <= kMaxEcho) return input;
  return std::string(platform::utf8::prefix(input, kMaxEcho)) + "…";
}

std::string dumpJson(const json_t* value) {
  char* dumped = json_dumps(value, JSON_COMPACT | JSON_PRESERVE_ORDER);
  // json_dumps returns malloc'd text or null, and free accepts both. A null result gives "{}"
  // rather than an empty line.
  std::string result = dumped != nullptr ? dumped : "{}";
  std::free(dumped);
  return result;
}

std::string wrappedJson(const char* key, json_t* value) {
  json_t* o = json_object();
  json_object_set_new(o, key, value);
  std::string line = dumpJson(o);
  json_decref(o);
  return line;
}

}  // namespace velmora::cli
