/*
 * Builds the login request text from the user name, the password digest and an optional range
 * code, then converts the whole text to GBK.
 */
#include "client/gateway/login_request.h"

#include "client/gateway/login_digest.h"
#include "platform/text_codec.h"

namespace velmora::gateway {

namespace {
// The server echoes the name in its replies: no separator and no frame mark.
bool holdsSeparator(const std::string& text) {
  // The password is not checked, because only its hex digest goes into the request.
  return text.find_first_of("#@^~") != std::string::npos;
}
}  // namespace

std::optional<std::string> buildLoginRequest(const std::string& userUtf8, const std::string& passwordUtf8,
                                             const std::string& rangeCodeUtf8) {
  if (holdsSeparator(userUtf8) || holdsSeparator(rangeCodeUtf8)) return std::nullopt;
  auto digest = passwordDigest(userUtf8, passwordUtf8);
  if (!digest) return std::nullopt;
  std::string text = "login@uName:" + userUtf8 + "#" + "uPwd:" + *digest;
  // The range field follows an empty field, which gives "##uRange:".
  if (!rangeCodeUtf8.empty())
    text +=
        "#"
        "#"
        "uRange:" +
        rangeCodeUtf8;
  text +=
      "#"
      "@";
  return platform::text::utf8ToGbk(text);
}

}  // namespace velmora::gateway
