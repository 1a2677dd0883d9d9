#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Fields of one cut request (UTF-8 text, see RequestCutter).
namespace velmora::sandbox {

// The command word with its "@" ("neworder@"), or empty.
std::string_view commandWord(std::string_view request);

// "login@uName:a#uPwd:d##uRange:r#@" → {uName: a, uPwd: d, uRange: r}.
// Empty pieces are skipped; the first ":" of a piece ends its key.
std::map<std::string, std::string> loginFields(std::string_view request);

// The pieces behind the command word, cut at `separator`; the empty piece
// after a final separator is not one ("a|b|" → a, b).
std::vector<std::string> requestFields(std::string_view request, char separator);

}  // namespace velmora::sandbox
