/*
 * Reads and writes the user settings as "key:value" lines held in an encrypted file. parse walks
 * the text line by line and keeps only three known keys, and format writes them back in a fixed
 * order. load and save go through the EncryptedTextFile container, with load falling back to
 * defaults.
 */
#include "client/foundation/usr_config.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmora::shell {

namespace {

// Leading decimal integer, 0 when there is none (as atoi reads it).
int leadingInt(const std::string& text) {
  // Base 10 strtol skips leading whitespace; a value outside the int range is narrowed by the
  // cast.
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

UsrConfig UsrConfig::parse(const std::string& text) {
  UsrConfig config;
  std::size_t start = 0;
  // The "<=" bound lets an empty text, or a last line without a newline, still be handled; the
  // break below ends the loop.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto colon = line.find(':');
    // Only the first colon splits, so a value may itself contain colons; a repeated key keeps its
    // last value.
    if (colon != std::string::npos) {
      std::string key = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      if (key == "用户名") {
        config.userName = value;
      } else if (key == "serveListIndexAnalog") {
        config.serveListIndexAnalog = leadingInt(value);
      } else if (key == "serveListIndexTrue") {
        config.serveListIndexTrue = leadingInt(value);
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return config;
}

// An absent user name is written as an empty value, so a later parse reads an empty string rather
// than nothing; indexes still at -1 are written as -1.
std::string UsrConfig::format() const {
  return "用户名:" + userName.value_or("") + "\n" + "serveListIndexAnalog:" + std::to_string(serveListIndexAnalog) +
         "\n" + "serveListIndexTrue:" + std::to_string(serveListIndexTrue) + "\n";
}

UsrConfig UsrConfig::load(const EncryptedTextFile& container, const std::string& path, std::string* problem) {
  std::string text;
  // A failed read covers missing and damaged files alike; only a file that exists gets a problem
  // text, so a first run stays silent.
  if (container.readEncryptedText(path, text)) return parse(text);
  std::error_code ec;
  if (problem != nullptr && std::filesystem::exists(path, ec)) {
    *problem = "用户设置文件 " + std::filesystem::path(path).filename().string() +
               " 无法读取或已损坏，上次的用户名和服务器选择已恢复为默认值。";
  }
  return {};
}

bool UsrConfig::save(const EncryptedTextFile& container, const std::string& path) const {
  return container.writeEncryptedText(path, format());
}

}  // namespace velmora::shell
