/*
 * Reads and writes the watchlist as comma-terminated codes inside the encrypted container. load
 * separates three cases: a missing file gives an empty list, a readable file that will not decrypt
 * is renamed to a free .damaged name, and an unreadable file is left in place. maySave is false
 * whenever the old file stays at the path, so the caller does not overwrite it. save creates the
 * parent folder first.
 */
#include "client/shell/watchlist_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace velmora::shell {

namespace fs = std::filesystem;

// Splits on commas and drops empty pieces: "600000,000001," gives two codes, and ",," gives none.
std::vector<std::string> parseWatchlistText(const std::string& text) {
  std::vector<std::string> codes;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    auto end = comma == std::string::npos ? text.size() : comma;
    if (end > start) codes.push_back(text.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return codes;
}

std::string formatWatchlistText(const std::vector<std::string>& codes) {
  std::string text;
  for (const auto& code : codes) {
    // Codes that are empty or that contain a comma are skipped, since they could not be parsed
    // back as one code.
    if (code.empty() || code.find(',') != std::string::npos) continue;
    text += code;
    text += ',';
  }
  return text;
}

namespace {

// Whether the bytes can be read at all (permissions, a folder in its place).
bool canRead(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char byte;
  // A read of zero bytes from an empty file still counts as readable; only a read error fails.
  bool ok = ::read(fd, &byte, 1) >= 0;
  ::close(fd);
  return ok;
}

std::optional<fs::path> keepAside(const fs::path& path) {
  std::error_code ec;
  // Tries .damaged, then .damaged.1 to .damaged.99. A name already taken is skipped, but a failed
  // rename gives up at once.
  for (int n = 0; n < 100; ++n) {
    fs::path aside = path;
    aside += n == 0 ? ".damaged" : ".damaged." + std::to_string(n);
    if (fs::exists(aside, ec)) continue;
    fs::rename(path, aside, ec);
    if (!ec) return aside;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

WatchlistFile::Loaded WatchlistFile::load() const {
  Loaded loaded;
  std::error_code ec;
  if (!fs::exists(m_path, ec)) return loaded;
  std::string text;
  if (m_container.readEncryptedText(m_path, text)) {
    loaded.codes = parseWatchlistText(text);
    return loaded;
  }
  std::string name = fs::path(m_path).filename().string();
  if (!canRead(m_path)) {
    // Not damaged, only unreadable (permissions): left as it is, and never
    // overwritten, so that what it holds comes back once it can be read.
    loaded.maySave = false;
    loaded.damagedNotice = "我的板块文件 " + name + " 无法读取（请检查文件权限），我的板块从空开始，退出时不会覆盖它。";
    return loaded;
  }
  auto aside = keepAside(m_path);
  loaded.maySave = aside.has_value();
  loaded.damagedNotice =
      aside ? "我的板块文件 " + name + " 已损坏，已改名为 " + aside->filename().string() + " 保存，我的板块从空开始。"
            : "我的板块文件 " + name + " 已损坏且无法改名，我的板块从空开始，退出时不会覆盖它。";
  return loaded;
}

bool WatchlistFile::save(const std::vector<std::string>& codes) const {
  std::error_code ec;
  fs::create_directories(fs::path(m_path).parent_path(), ec);
  return m_container.writeEncryptedText(m_path, formatWatchlistText(codes));
}

}  // namespace velmora::shell
