#pragma once

#include <optional>
#include <string>
#include <string_view>

// The web services' side of the shared encryption, written apart from the
// client's so that the two check each other: AES-256-CBC, key SHA-256 of
// the passphrase, zero IV, PKCS#7; base64 in one line; percent escaping.
namespace velmora::sandbox::http {

class ServiceCrypto {
 public:
  explicit ServiceCrypto(std::string_view passphrase);

  // base64(AES-256-CBC(plain)), no line breaks.
  std::string seal(std::string_view plain) const;
  // The reverse of seal(); nothing when the text is not base64 or the
  // padding is not PKCS#7.
  std::optional<std::string> open(std::string_view sealed) const;

 private:
  unsigned char m_key[32];
};

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string percentEncode(std::string_view text);

}  // namespace velmora::sandbox::http
