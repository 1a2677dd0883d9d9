/*
 * Converts both texts to GBK, then hashes the user bytes followed by the password's hex MD5.
 * Either failed conversion yields nothing.
 */
#include "client/gateway/login_digest.h"

#include "platform/crypto.h"
#include "platform/text_codec.h"

namespace velmora::gateway {

std::optional<std::string> passwordDigest(const std::string& userUtf8, const std::string& passwordUtf8) {
  auto user = platform::text::utf8ToGbk(userUtf8);
  auto password = platform::text::utf8ToGbk(passwordUtf8);
  if (!user || !password) return std::nullopt;
  return platform::crypto::md5Hex(*user + platform::crypto::md5Hex(*password));
}

}  // namespace velmora::gateway
