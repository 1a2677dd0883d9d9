#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto.h"

namespace velmora::market {

// The encryption the web services share: AES-256-CBC with the SHA-256 of
// the service passphrase as key and a zero IV, base64 without line breaks,
// URL escaping for the form body. Stateless after construction; any thread.
class ServiceCipher {
 public:
  explicit ServiceCipher(std::string_view passphrase);

  // PKCS#7-padded cipher text, base64-encoded (no URL escaping).
  std::string encrypt(std::string_view plain) const;
  // encrypt(), URL-escaped for a form body.
  std::string encryptForForm(std::string_view plain) const;
  // The request token: {"type": tokenType} as jansson writes it with flags 0,
  // encrypted for a form body.
  std::string token(const std::string& tokenType) const;

  // An encrypted answer field: URL-unescaped, base64-decoded, whole 16-byte
  // blocks decrypted, then a valid trailing run of n bytes of value n
  // (1 <= n <= 22) removed. Nothing when the text is not base64.
  std::optional<std::string> decryptField(std::string_view text) const;

 private:
  platform::crypto::Aes256Key m_key;
};

// The services' padding rule: when the last byte n is between 1 and 22,
// there are at least n bytes and the last n bytes all equal n, they go;
// otherwise the text stays as decrypted.
std::string stripServicePadding(std::string plain);

// libcurl's escape and unescape.
std::string urlEscape(std::string_view text);
std::string urlUnescape(std::string_view text);

// jansson's flags-0 text of {"type": tokenType}.
std::string tokenPlainText(const std::string& tokenType);

}  // namespace velmora::market
