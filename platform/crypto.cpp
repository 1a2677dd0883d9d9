/*
 * Thin wrappers over OpenSSL EVP for hashing, AES-256 and Base64. Digests come back as lowercase
 * hex. runCipher takes one cipher context through init, update and final, and yields nothing on
 * any failure. The ECB forms and aes256CbcDecryptBlocks turn padding off and require whole 16-byte
 * blocks, throwing std::invalid_argument otherwise. Wrappers that call .value() throw
 * std::bad_optional_access when OpenSSL fails, while aes256CbcDecrypt returns nullopt instead.
 */
#include "platform/crypto.h"

#include <openssl/evp.h>
#include <memory>
#include <stdexcept>

namespace velmora::platform::crypto {

namespace {

// Writes two digits per byte, high nibble first. For example, 0xA7 becomes "a7".
std::string toHex(const unsigned char* bytes, unsigned int n) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    hex.push_back(digits[bytes[i] >> 4]);
    hex.push_back(digits[bytes[i] & 0x0F]);
  }
  return hex;
}

std::string digestHex(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // Throws on failure, so callers never get a partial digest.
  if (EVP_Digest(bytes.data(), bytes.size(), out, &n, md, nullptr) != 1) throw std::runtime_error("digest failed");
  return toHex(out, n);
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::string> runCipher(const EVP_CIPHER* cipher, const Aes256Key& key, const unsigned char* iv,
                                     bool encrypt, bool padding, std::string_view in) {
  // The unique_ptr frees the context on every return path.
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
  // Leaves room beyond the input for the up to one extra block that update and final may write
  // with padding on.
  std::string out(in.size() + 32, '\0');
  int n1 = 0;
  int n2 = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), dst + n1, &n2) != 1) {
    return std::nullopt;
  }
  // Trims to the length OpenSSL actually wrote. For example, CBC encryption of 20 bytes with
  // padding yields 32 bytes.
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

// Returns -1 for any character that is not a hex digit. Upper and lower case are both accepted.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
  return digestHex(EVP_md5(), bytes);
}

std::string sha256Hex(std::string_view bytes) {
  return digestHex(EVP_sha256(), bytes);
}

std::optional<Aes256Key> parseKeyHex(std::string_view hex) {
  // Exactly 64 hex digits make the 32 key bytes. Any other length gives nothing.
  if (hex.size() != 64) return std::nullopt;
  Aes256Key key{};
  for (std::size_t i = 0; i < 32; ++i) {
    int hi = hexValue(hex[2 * i]);
    int lo = hexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example, "7f" gives 7 * 16 + 15 = 127.
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

std::string aes256EcbEncrypt(const Aes256Key& key, std::string_view blocks) {
  if (blocks.size() % 16 != 0) throw std::invalid_argument("ECB input must be whole blocks");
  return runCipher(EVP_aes_256_ecb(), key, nullptr, true, false, blocks).value();
}

std::string aes256EcbDecrypt(const Aes256Key& key, std::string_view blocks) {
  if (blocks.size() % 16 != 0) throw std::invalid_argument("ECB input must be whole blocks");
  return runCipher(EVP_aes_256_ecb(), key, nullptr, false, false, blocks).value();
}

std::string aes256CbcEncrypt(const Aes256Key& key, const std::array<std::uint8_t, 16>& iv, std::string_view plain) {
  // Padding is on, so the output is the next multiple of 16 above the input length. For example,
  // 16 bytes in gives 32 bytes out.
  return runCipher(EVP_aes_256_cbc(), key, iv.data(), true, true, plain).value();
}

std::optional<std::string> aes256CbcDecrypt(const Aes256Key& key, const std::array<std::uint8_t, 16>& iv,
                                            std::string_view cipher) {
  // Returns nothing rather than throwing when decryption or its padding check fails.
  return runCipher(EVP_aes_256_cbc(), key, iv.data(), false, true, cipher);
}

std::string aes256CbcDecryptBlocks(const Aes256Key& key, const std::array<std::uint8_t, 16>& iv,
                                   std::string_view blocks) {
  if (blocks.size() % 16 != 0) throw std::invalid_argument("CBC input must be whole blocks");
  // No padding is removed, so the output has the same length as the input.
  return runCipher(EVP_aes_256_cbc(), key, iv.data(), false, false, blocks).value();
}

// The 32-byte SHA-256 digest of the bytes is used directly as the key. The length check guards
// against a digest of any other size.
Aes256Key sha256Key(std::string_view bytes) {
  Aes256Key key{};
  unsigned int n = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), key.data(), &n, EVP_sha256(), nullptr) != 1 || n != key.size()) {
    throw std::runtime_error("digest failed");
  }
  return key;
}

std::string base64Encode(std::string_view bytes) {
  // Four characters per three bytes, rounded up, plus one for the terminating null that
  // EVP_EncodeBlock writes. For example, 5 bytes gives 8 characters plus 1.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  // Drops the terminating null by keeping only the count EVP_EncodeBlock returned.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  // Only whole four-character groups are accepted, so unpadded Base64 is rejected.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 1, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // EVP_DecodeBlock returns a negative count for characters outside the alphabet.
  if (n < 0) return std::nullopt;
  std::size_t len = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (!text.empty() && text.back() == '=') --len;
  // For example, "QQ==" decodes to a count of 3, and the two '=' trim it to 1 byte. Empty text
  // gives an empty string.
  if (text.size() >= 2 && text[text.size() - 2] == '=') --len;
  out.resize(len);
  return out;
}

}  // namespace velmora::platform::crypto
