/*
 * Implements the web services' token encryption and URL escaping with OpenSSL. seal() encrypts
 * with AES-256-CBC under the key hashed from the passphrase, then passes the ciphertext to
 * toBase64(). open() runs the same path in reverse, fromBase64() then decryption, and returns
 * nothing at the first step that fails. percentEncode() does not use the key.
 */
#include "sandbox/http/service_crypto.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <memory>

namespace velmora::sandbox::http {

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free_all)>;
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string toBase64(std::string_view bytes) {
  // The base64 filter writes into the memory BIO below it, and freeing the chain frees both.
  Bio chain(BIO_push(BIO_new(BIO_f_base64()), BIO_new(BIO_s_mem())), &BIO_free_all);
  BIO_set_flags(chain.get(), BIO_FLAGS_BASE64_NO_NL);
  BIO_write(chain.get(), bytes.data(), static_cast<int>(bytes.size()));
  // Without the flush, the last group and its '=' padding stay inside the filter; a failed flush
  // gives an empty string.
  if (BIO_flush(chain.get()) != 1) return {};
  char* data = nullptr;
  long length = BIO_get_mem_data(chain.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

std::optional<std::string> fromBase64(std::string_view text) {
  // Checked before OpenSSL sees the text: a length that is not a multiple of four, or any
  // character outside the base64 alphabet, is rejected at once.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  for (char c : text) {
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    if (!ok) return std::nullopt;
  }
  Bio chain(BIO_push(BIO_new(BIO_f_base64()), BIO_new_mem_buf(text.data(), static_cast<int>(text.size()))),
            &BIO_free_all);
  BIO_set_flags(chain.get(), BIO_FLAGS_BASE64_NO_NL);
  // Decoding shrinks the text, so its length is room enough: eight characters give at most six
  // bytes.
  std::string out(text.size(), '\0');
  int n = BIO_read(chain.get(), out.data(), static_cast<int>(out.size()));
  if (n <= 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

ServiceCrypto::ServiceCrypto(std::string_view passphrase) {
  // The 32-byte SHA-256 digest is exactly the AES-256 key length.
  SHA256(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(), m_key);
}

std::string ServiceCrypto::seal(std::string_view plain) const {
  unsigned char iv[16] = {};
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // PKCS#7 adds one to sixteen bytes, so a 20-byte plain text seals to 32 bytes and a 16-byte one
  // to 32 as well.
  std::string out(plain.size() + 16, '\0');
  int n1 = 0;
  int n2 = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, m_key, iv) != 1 ||
      EVP_EncryptUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), dst + n1, &n2) != 1) {
    return {};
  }
  out.resize(static_cast<std::size_t>(n1 + n2));
  return toBase64(out);
}

std::optional<std::string> ServiceCrypto::open(std::string_view sealed) const {
  auto cipher = fromBase64(sealed);
  // CBC ciphertext is whole 16-byte blocks, so any other length cannot open.
  if (!cipher || cipher->empty() || cipher->size() % 16 != 0) return std::nullopt;
  unsigned char iv[16] = {};
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string out(cipher->size() + 16, '\0');
  int n1 = 0;
  int n2 = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  // A last block whose padding is not PKCS#7 makes EVP_DecryptFinal_ex fail, and that gives
  // nothing.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, m_key, iv) != 1 ||
      EVP_DecryptUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char*>(cipher->data()),
                        static_cast<int>(cipher->size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), dst + n1, &n2) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

std::string percentEncode(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Bytes are read unsigned so that non-ASCII ones index the hex table correctly: byte 0xE5
  // becomes "%E5" and a space "%20".
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace velmora::sandbox::http
