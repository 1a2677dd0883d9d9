#pragma once

#include <jansson.h>

#include <string>

namespace velmora::cli {

// A JSON string that never fails: bytes that are not UTF-8 (jansson refuses
// them) become U+FFFD rather than dropping the field.
json_t* jsonText(const std::string& value);

// What a console line repeats of the user's own input: enough to recognise
// it (64 bytes, cut between characters, then "…"), never a whole megabyte.
std::string echoed(const std::string& input);

// One compact line, keys in the order they were set; "{}" when jansson
// cannot write it.
std::string dumpJson(const json_t* value);

// {"key":value} as one line; takes `value` over.
std::string wrappedJson(const char* key, json_t* value);

}  // namespace velmora::cli
