/*
 * Keeps the record of earlier database keys as one sealed file. readPreviousKeys opens the file
 * with a key derived from the current database key and splits it into lines. writePreviousKeys
 * filters the list, seals it with a fresh nonce and swaps it in through a synced temporary file.
 * seal and open share one layout: magic, nonce, ciphertext as long as the plain text, then the GCM
 * tag.
 */
#include "client/store/previous_keys.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>

#include "client/store/db_files.h"

namespace velmora::store {

namespace {

constexpr std::string_view kMagic = "VMPK1";
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

using Key = std::array<unsigned char, SHA256_DIGEST_LENGTH>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The record key is the SHA-256 of a fixed label, a NUL byte and the database key. It follows from
// the database key but differs from it.
Key recordKey(const std::string& databaseKey) {
  std::string material = "velmora previous keys";
  material.push_back('\0');
  material += databaseKey;
  Key key{};
  SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), key.data());
  return key;
}

// Two 32-digit keys, each with its newline, make 66 plain bytes and a sealed text of 5 + 12 + 66 +
// 16 = 99 bytes.
std::optional<std::string> seal(const Key& key, const std::string& plain) {
  std::array<unsigned char, kNonceBytes> nonce{};
  // Every seal draws a new random nonce. When no random bytes can be had, no record is produced.
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string out(kMagic);
  out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
  std::string body(plain.size(), '\0');
  int len = 0;
  std::array<unsigned char, kTagBytes> tag{};
  // The tag is fetched only after Final, and the ciphertext keeps the plain text's length.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(body.data()), &len,
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), nullptr, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
    return std::nullopt;
  out += body;
  out.append(reinterpret_cast<const char*>(tag.data()), tag.size());
  return out;
}

std::optional<std::string> open(const Key& key, const std::string& sealed) {
  // Input shorter than magic, nonce and tag together (33 bytes), or with another magic, is refused
  // before any decryption.
  if (sealed.size() < kMagic.size() + kNonceBytes + kTagBytes || sealed.compare(0, kMagic.size(), kMagic) != 0)
    return std::nullopt;
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + kMagic.size());
  std::size_t bodyBytes = sealed.size() - kMagic.size() - kNonceBytes - kTagBytes;
  const auto* body = nonce + kNonceBytes;
  std::array<unsigned char, kTagBytes> tag{};
  std::copy_n(body + bodyBytes, kTagBytes, tag.begin());
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string plain(bodyBytes, '\0');
  int len = 0;
  // The tag is set before Final. Final fails when the tag does not match, as with a wrong key or
  // changed bytes, and then nothing is returned.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, body,
                        static_cast<int>(bodyBytes)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), nullptr, &len) != 1)
    return std::nullopt;
  return plain;
}

}  // namespace

std::vector<std::string> readPreviousKeys(const std::string& path, const std::string& currentKey) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto plain = open(recordKey(currentKey), sealed);
  if (!plain) return {};
  std::vector<std::string> keys;
  std::size_t start = 0;
  // The text is split on '\n' with empty lines skipped. A missing file, an unreadable one and a
  // wrongly keyed one all give an empty list.
  while (start < plain->size()) {
    std::size_t end = plain->find('\n', start);
    if (end == std::string::npos) end = plain->size();
    if (end > start) keys.push_back(plain->substr(start, end - start));
    start = end + 1;
  }
  return keys;
}

bool writePreviousKeys(const std::string& path, const std::string& currentKey, const std::vector<std::string>& keys) {
  std::vector<std::string> kept;
  for (const auto& k : keys) {
    // Empty keys, the current key, keys holding a newline (they would split when read back) and
    // repeats are dropped. The first kPreviousKeysKept survivors are kept, so the order of keys
    // decides which stay.
    if (k.empty() || k == currentKey || k.find('\n') != std::string::npos) continue;
    if (std::find(kept.begin(), kept.end(), k) != kept.end()) continue;
    kept.push_back(k);
    if (kept.size() == kPreviousKeysKept) break;
  }
  std::string plain;
  for (const auto& k : kept) plain += k + "\n";
  auto sealed = seal(recordKey(currentKey), plain);
  if (!sealed) return false;
  // A leftover temporary file is removed first, because O_EXCL refuses an existing file and
  // O_NOFOLLOW refuses a link.
  const std::string temp = path + ".new";
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // A short write or a failed fsync counts as failure, so the record is replaced only by contents
  // fully written and synced.
  bool ok = ::write(fd, sealed->data(), sealed->size()) == static_cast<ssize_t>(sealed->size()) && ::fsync(fd) == 0;
  ::close(fd);
  // On any failure the temporary file is removed and the old record stays as it was.
  if (!ok || !replaceFile(temp, path)) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace velmora::store
