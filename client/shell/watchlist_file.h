#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/foundation/encrypted_text_file.h"

namespace velmora::shell {

inline constexpr const char* kWatchlistFileName = "SelfListFile.cfg";

// "SelfListFile.cfg": the codes of 我的板块 in board order, each followed by
// ",", through the encrypted container.
class WatchlistFile {
 public:
  struct Loaded {
    std::vector<std::string> codes;
    // Set when the file could not be read: where it was kept aside (empty
    // when even the rename failed) and the text to tell the user once.
    std::optional<std::string> damagedNotice;
    // False when a damaged file stayed in place: saving would overwrite it.
    bool maySave = true;
  };

  WatchlistFile(const EncryptedTextFile& container, std::string path)
      : m_container(container), m_path(std::move(path)) {}

  // A missing file is an empty watchlist. A file that does not decrypt is
  // renamed to "<name>.damaged" (".damaged.1" ... when taken) and never
  // overwritten; the watchlist then starts empty. A file that cannot be
  // opened stays in place, is not overwritten, and the notice says so.
  Loaded load() const;
  // False when the file cannot be written.
  bool save(const std::vector<std::string>& codes) const;

  const std::string& path() const { return m_path; }

 private:
  EncryptedTextFile m_container;
  std::string m_path;
};

std::vector<std::string> parseWatchlistText(const std::string& text);
std::string formatWatchlistText(const std::vector<std::string>& codes);

}  // namespace velmora::shell
