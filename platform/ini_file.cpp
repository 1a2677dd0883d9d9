#include "platform/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace velmora::platform::ini {

namespace {

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> readLines(const std::string& path, bool* exists) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "[name]" -> name, otherwise nothing.
std::optional<std::string> sectionName(const std::string& line) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  auto close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return trim(t.substr(1, close - 1));
}

// "key=value" -> key, otherwise nothing. Comment lines have no key.
std::optional<std::string> keyName(const std::string& line) {
  std::string t = trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  auto eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return trim(t.substr(0, eq));
}

std::optional<std::string> findValue(const std::string& path, const std::string& section, const std::string& key) {
  bool inSection = false;
  for (const auto& line : readLines(path, nullptr)) {
    if (auto name = sectionName(line)) {
      inSection = equalsNoCase(*name, section);
      continue;
    }
    if (!inSection) continue;
    auto k = keyName(line);
    if (k && equalsNoCase(*k, key)) {
      std::string value = trim(line.substr(line.find('=') + 1));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string readString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  std::string value = findValue(path, section, key).value_or(defaultValue);
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

int readInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue) {
  auto value = findValue(path, section, key);
  if (!value) return defaultValue;
  const char* p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  long long result = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) != 0) {
    result = result * 10 + (*p++ - '0');
    if (result > 0xFFFFFFFFLL) break;
  }
  // The classic function returns the low 32 bits of what it parsed.
  auto bits = static_cast<unsigned int>(static_cast<unsigned long long>(negative ? -result : result));
  return static_cast<int>(bits);
}

bool writeString(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
  std::vector<std::string> lines = readLines(path, nullptr);
  std::string newLine = key + "=" + value;

  bool inSection = false;
  std::optional<std::size_t> sectionEnd;  // index after the last line of the section
  bool written = false;
  for (std::size_t i = 0; i < lines.size() && !written; ++i) {
    if (auto name = sectionName(lines[i])) {
      if (inSection) break;
      inSection = equalsNoCase(*name, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (!trim(lines[i]).empty()) sectionEnd = i + 1;
    auto k = keyName(lines[i]);
    if (k && equalsNoCase(*k, key)) {
      lines[i] = newLine;
      written = true;
    }
  }
  if (!written) {
    if (sectionEnd) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), newLine);
    } else {
      lines.push_back("[" + section + "]");
      lines.push_back(newLine);
    }
  }

  std::ostringstream text;
  for (const auto& line : lines) text << line << "\r\n";
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text.str();
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace velmora::platform::ini
