#pragma once

#include <optional>
#include <string>

namespace velmora::servertime {

// One SOAP 1.1 call of ns1:current at `endpoint` (its ns1 namespace is the
// endpoint text itself). The `result` text, or nothing on any failure:
// no connection, transport error, SOAP fault, or no result in the answer.
std::optional<std::string> queryCurrentTime(const std::string& endpoint, int timeoutSeconds = 10);

}  // namespace velmora::servertime
