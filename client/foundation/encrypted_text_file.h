#pragma once

#include <cstddef>
#include <string>

#include "platform/crypto.h"

namespace velmora::shell {

// Small text files stored as AES-256-ECB blocks: a 16-byte block with the
// decimal payload length (text plus its NUL), then the payload zero-filled to
// whole blocks. An empty text is an empty file. The layout is shared with the
// other programs of the installation that hold the same key.
class EncryptedTextFile {
 public:
  // The longest text a container holds; a length block claiming more is
  // damage, so a longer text is refused rather than written unreadable.
  static constexpr std::size_t kMaxTextBytes = 64u * 1024u * 1024u - 1u;
  // The size of a container of the longest text.
  static constexpr std::size_t kMaxFileBytes = 16u + kMaxTextBytes + 1u;

  explicit EncryptedTextFile(const platform::crypto::Aes256Key& key) : m_key(key) {}

  // False for an empty path, a text longer than kMaxTextBytes or a file that
  // cannot be written.
  bool writeEncryptedText(const std::string& path, const std::string& text) const;

  // False when the file is missing, damaged or truncated; every failure reads
  // as "no file". Never reads past what the file holds.
  bool readEncryptedText(const std::string& path, std::string& text) const;

  // The layout without the file, for the tool and the tests.
  std::string encode(const std::string& text) const;
  bool decode(const std::string& bytes, std::string& text) const;

 private:
  platform::crypto::Aes256Key m_key;
};

}  // namespace velmora::shell
