#pragma once

#include <optional>
#include <string>

#include "client/foundation/encrypted_text_file.h"

namespace velmora::shell {

// usrcfg.ini: the last user name and the server chosen per trading mode.
struct UsrConfig {
  std::optional<std::string> userName;  // nothing when no line named it
  int serveListIndexAnalog = -1;
  int serveListIndexTrue = -1;

  // Lines "key:value"; unknown keys and lines without ":" are skipped.
  static UsrConfig parse(const std::string& text);
  std::string format() const;

  // A missing or damaged file reads as the defaults; for a file that is
  // there but cannot be read, *problem (when given) says so.
  static UsrConfig load(const EncryptedTextFile& container, const std::string& path, std::string* problem = nullptr);
  bool save(const EncryptedTextFile& container, const std::string& path) const;
};

constexpr const char* kUsrConfigFileName = "usrcfg.ini";

}  // namespace velmora::shell
