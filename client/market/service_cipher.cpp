/*
 * Implements the shared service cipher and its text helpers. The constructor derives the key once;
 * encrypt passes AES-256-CBC output to base64, encryptForForm and token add URL escaping on top,
 * and decryptField undoes these steps in reverse order. URL escaping goes through libcurl after
 * ensureCurlGlobal, and the token text comes from jansson.
 */
#include "client/market/service_cipher.h"

#include <curl/curl.h>
#include <jansson.h>

#include <cstdlib>

#include "client/market/curl_global.h"

namespace velmora::market {

namespace {

constexpr std::array<std::uint8_t, 16> kZeroIv{};
constexpr unsigned char kMaxPadding = 22;

}  // namespace

ServiceCipher::ServiceCipher(std::string_view passphrase) : m_key(platform::crypto::sha256Key(passphrase)) {}

std::string ServiceCipher::encrypt(std::string_view plain) const {
  return platform::crypto::base64Encode(platform::crypto::aes256CbcEncrypt(m_key, kZeroIv, plain));
}

std::string ServiceCipher::encryptForForm(std::string_view plain) const {
  return urlEscape(encrypt(plain));
}

std::string ServiceCipher::token(const std::string& tokenType) const {
  return encryptForForm(tokenPlainText(tokenType));
}

std::optional<std::string> ServiceCipher::decryptField(std::string_view text) const {
  auto cipher = platform::crypto::base64Decode(urlUnescape(text));
  if (!cipher) return std::nullopt;
  // Drops a trailing partial block, e.g. 37 decoded bytes are decrypted as 32, so only whole
  // blocks reach the block decryption.
  cipher->resize(cipher->size() / 16 * 16);
  return stripServicePadding(platform::crypto::aes256CbcDecryptBlocks(m_key, kZeroIv, *cipher));
}

std::string stripServicePadding(std::string plain) {
  if (plain.empty()) return plain;
  auto n = static_cast<unsigned char>(plain.back());
  // Read as unsigned, a byte of 0x80 or above stays large and fails the range test; the size test
  // keeps the run from starting before the text.
  if (n < 1 || n > kMaxPadding || n > plain.size()) return plain;
  for (std::size_t i = plain.size() - n; i < plain.size(); ++i) {
    if (static_cast<unsigned char>(plain[i]) != n) return plain;
  }
  plain.resize(plain.size() - n);
  return plain;
}

std::string urlEscape(std::string_view text) {
  ensureCurlGlobal();
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  // A failed escape and an empty input both give empty text.
  if (escaped == nullptr) return {};
  std::string result(escaped);
  curl_free(escaped);
  return result;
}

std::string urlUnescape(std::string_view text) {
  ensureCurlGlobal();
  int length = 0;
  char* plain = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
  if (plain == nullptr) return {};
  // The length from libcurl keeps embedded zero bytes that a C-string copy would cut off.
  std::string result(plain, static_cast<std::size_t>(length));
  curl_free(plain);
  return result;
}

std::string tokenPlainText(const std::string& tokenType) {
  json_t* object = json_object();
  json_object_set_new(object, "type", json_stringn(tokenType.data(), tokenType.size()));
  // The text from json_dumps is freed with std::free; a failed dump gives empty text.
  char* text = json_dumps(object, 0);
  json_decref(object);
  std::string result = text != nullptr ? text : "";
  std::free(text);
  return result;
}

}  // namespace velmora::market
