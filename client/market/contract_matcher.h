#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/records/board.h"

namespace velmora::market {

// The contracts the search window ("智能键盘") matches against: every code
// once, ordered by code. Rebuilt from all boards each time the window opens.
// Any thread; its own lock.
class ContractMatcher {
 public:
  // Clears and inserts every contract by code (the first one of a code wins).
  void setContracts(const std::vector<Board>& boards);
  void setContracts(const std::vector<Contract>& contracts);

  // Contracts whose lower-case code, else lower-case name, contains `key`
  // (already lower case): code groups by the position of the first hit
  // (0..31, later positions share 31), then name groups the same way;
  // code order inside a group. An empty key matches nothing.
  std::vector<Contract> match(const std::string& key) const;

  std::size_t size() const;

 private:
  struct Entry {
    Contract contract;
    std::string lowerCode;
    std::string lowerName;
  };
  mutable std::mutex m_mutex;
  std::map<std::string, Entry> m_byCode;
};

// How the search window colours a result's name: exact code, code that
// begins with the typed text (both case-sensitive), anything else.
enum class MatchKind { ExactCode, CodePrefix, Other };
MatchKind matchKind(const std::string& code, const std::string& typed);

// The character a key press puts in the search window, or nothing for keys
// that do not open it. `key` is the key's character as the keyboard layout
// gives it without modifiers ('0'-'9', 'a'-'z' or 'A'-'Z'); a letter is upper
// case when exactly one of Caps Lock and Shift is active.
std::optional<char> searchCharacter(char key, bool capsLock, bool shift);

// What the search edit accepts.
inline constexpr std::size_t kSearchTextLimit = 8;

// The first kSearchTextLimit characters of a UTF-8 text.
std::string limitSearchText(const std::string& text);

// Lower case of ASCII letters; other bytes (UTF-8 Chinese) unchanged.
std::string asciiLower(const std::string& text);

}  // namespace velmora::market
