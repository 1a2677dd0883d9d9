/*
 * Reads and writes small texts in the layout that encode and decode define: an encrypted decimal
 * length block, then the encrypted, zero-padded text. The file functions add path and size checks
 * around encode and decode, and refuse oversized files before reading them.
 */
#include "client/foundation/encrypted_text_file.h"

#include <fstream>

namespace velmora::shell {

namespace {

constexpr std::size_t kBlock = 16;
// Far beyond any small settings file: the text and its NUL.
constexpr std::size_t kMaxPayload = EncryptedTextFile::kMaxTextBytes + 1;
// With kMaxPayload a multiple of 16, padding the longest text adds no bytes.
static_assert(kMaxPayload % kBlock == 0);

}  // namespace

// Example: "abc" has length 4 including its NUL; the length block is "4" padded with NULs to 16
// bytes, the payload "abc\0" is padded to 16 bytes, and 32 bytes are encrypted.
std::string EncryptedTextFile::encode(const std::string& text) const {
  if (text.empty()) return {};
  std::size_t length = text.size() + 1;
  std::string lengthBlock = std::to_string(length);
  lengthBlock.resize(kBlock, '\0');
  std::string payload = text;
  payload.push_back('\0');
  payload.resize((length + kBlock - 1) / kBlock * kBlock, '\0');
  return platform::crypto::aes256EcbEncrypt(m_key, lengthBlock + payload);
}

bool EncryptedTextFile::decode(const std::string& bytes, std::string& text) const {
  if (bytes.empty()) {
    text.clear();
    return true;
  }
  if (bytes.size() % kBlock != 0) return false;
  std::string lengthBlock = platform::crypto::aes256EcbDecrypt(m_key, std::string_view(bytes).substr(0, kBlock));
  std::size_t length = 0;
  std::size_t i = 0;
  // Reads leading digits only; checking against kMaxPayload at each digit stops the value before
  // it can overflow.
  while (i < kBlock && lengthBlock[i] >= '0' && lengthBlock[i] <= '9') {
    length = length * 10 + static_cast<std::size_t>(lengthBlock[i] - '0');
    if (length > kMaxPayload) return false;
    ++i;
  }
  if (length == 0) return false;
  std::size_t payloadBytes = (length + kBlock - 1) / kBlock * kBlock;
  // Extra bytes after the payload are allowed and ignored.
  if (bytes.size() < kBlock + payloadBytes) return false;
  std::string payload = platform::crypto::aes256EcbDecrypt(m_key, std::string_view(bytes).substr(kBlock, payloadBytes));
  payload.resize(length);
  // A text with an embedded NUL comes back cut off at that NUL.
  text.assign(payload.c_str());  // up to the first NUL
  return true;
}

bool EncryptedTextFile::writeEncryptedText(const std::string& path, const std::string& text) const {
  // Checked before opening, so a refused text leaves an existing file untouched.
  if (path.empty() || text.size() > kMaxTextBytes) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::string bytes = encode(text);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

bool EncryptedTextFile::readEncryptedText(const std::string& path, std::string& text) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  // A file longer than one block beyond the largest container is refused before anything is read.
  if (size < 0 || static_cast<std::size_t>(size) > kBlock + kMaxPayload + kBlock) return false;
  in.seekg(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) return false;
  return decode(bytes, text);
}

}  // namespace velmora::shell
