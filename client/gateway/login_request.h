#pragma once

#include <optional>
#include <string>

namespace velmora::gateway {

// The login request at a login gateway, as GBK wire bytes:
//   login@uName:<user>#uPwd:<digest>#@
//   login@uName:<user>#uPwd:<digest>##uRange:<range code>#@   (range code given)
// The digest is passwordDigest() over the GBK bytes. Nothing when the user
// name or range code has no GBK form or holds "#" or "@" (either would move
// the fields of the request).
std::optional<std::string> buildLoginRequest(const std::string& userUtf8, const std::string& passwordUtf8,
                                             const std::string& rangeCodeUtf8);

}  // namespace velmora::gateway
