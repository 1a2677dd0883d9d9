#pragma once

#include <optional>
#include <string>

namespace velmora::gateway {

// The login password digest the gateway checks: lower-case hex MD5 of the
// user name followed by the lower-case hex MD5 of the password, both over
// the GBK bytes of the texts. Nothing when a text has no GBK form.
std::optional<std::string> passwordDigest(const std::string& userUtf8, const std::string& passwordUtf8);

}  // namespace velmora::gateway
