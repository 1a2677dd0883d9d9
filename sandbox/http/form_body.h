#pragma once

#include <map>
#include <string>
#include <string_view>

namespace velmora::sandbox::http {

using FormFields = std::map<std::string, std::string>;

// An application/x-www-form-urlencoded body: fields split at "&" and "=",
// %XX and "+" decoded. A later field of the same name wins; a malformed
// escape is kept as it stands.
FormFields parseFormBody(std::string_view body);
std::string percentDecode(std::string_view text);

}  // namespace velmora::sandbox::http
