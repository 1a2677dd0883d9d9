#include "client/market/contract_matcher.h"

#include <array>

namespace velmora::market {

namespace {

constexpr std::size_t kGroups = 32;

// Names are compared in UTF-8 here and in the 8-bit code page on the wire,
// where a Chinese character takes two bytes: the group is the hit's position
// counted that way, so the order is the same as with the gateway's texts.
std::size_t codePagePosition(const std::string& text, std::size_t bytePosition) {
  std::size_t position = 0;
  for (std::size_t i = 0; i < bytePosition; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++position;
    } else if ((byte & 0xC0) == 0xC0) {
      position += 2;  // a lead byte starts one wide character
    }
  }
  return position;
}

}  // namespace

std::string limitSearchText(const std::string& text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && ++characters > kSearchTextLimit) return text.substr(0, i);
  }
  return text;
}

std::string asciiLower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void ContractMatcher::setContracts(const std::vector<Board>& boards) {
  std::vector<Contract> all;
  for (const auto& b : boards) all.insert(all.end(), b.contracts.begin(), b.contracts.end());
  setContracts(all);
}

void ContractMatcher::setContracts(const std::vector<Contract>& contracts) {
  std::map<std::string, Entry> byCode;
  for (const auto& c : contracts) {
    if (byCode.contains(c.code)) continue;
    // The window shows codes and names only: the quote stays behind.
    Contract kept{c.code, c.name, c.sortWeight, c.extra, {}};
    byCode.emplace(c.code, Entry{std::move(kept), asciiLower(c.code), asciiLower(c.name)});
  }
  std::lock_guard lock(m_mutex);
  m_byCode = std::move(byCode);
}

std::size_t ContractMatcher::size() const {
  std::lock_guard lock(m_mutex);
  return m_byCode.size();
}

std::vector<Contract> ContractMatcher::match(const std::string& key) const {
  std::vector<Contract> result;
  if (key.empty()) return result;
  // Per group, the entries in code order; code groups first, then name groups.
  std::array<std::vector<const Entry*>, kGroups * 2> groups;
  std::lock_guard lock(m_mutex);
  for (const auto& [code, entry] : m_byCode) {
    if (auto at = entry.lowerCode.find(key); at != std::string::npos) {
      groups[std::min(at, kGroups - 1)].push_back(&entry);
    } else if (at = entry.lowerName.find(key); at != std::string::npos) {
      groups[kGroups + std::min(codePagePosition(entry.lowerName, at), kGroups - 1)].push_back(&entry);
    }
  }
  for (const auto& group : groups) {
    for (const Entry* e : group) result.push_back(e->contract);
  }
  return result;
}

MatchKind matchKind(const std::string& code, const std::string& typed) {
  if (code == typed) return MatchKind::ExactCode;
  if (code.starts_with(typed)) return MatchKind::CodePrefix;
  return MatchKind::Other;
}

std::optional<char> searchCharacter(char key, bool capsLock, bool shift) {
  if (key >= '0' && key <= '9') return key;
  char lower = key;
  if (key >= 'A' && key <= 'Z') lower = static_cast<char>(key - 'A' + 'a');
  if (lower < 'a' || lower > 'z') return std::nullopt;
  return capsLock != shift ? static_cast<char>(lower - 'a' + 'A') : lower;
}

}  // namespace velmora::market
