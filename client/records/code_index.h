#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace velmora::market {

// A hash of a code text, quick for the short codes contracts have.
std::uint64_t codeHash(std::string_view code);

// Whether two texts are equal, without a call for short ones: loads that
// overlap cover a text of up to 16 bytes in two.
inline bool sameText(std::string_view a, std::string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  auto load8 = [](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  };
  auto load4 = [](const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  };
  if (size > 16) return std::memcmp(a.data(), b.data(), size) == 0;
  if (size >= 8) {
    return ((load8(a.data()) ^ load8(b.data())) | (load8(a.data() + size - 8) ^ load8(b.data() + size - 8))) == 0;
  }
  if (size >= 4) {
    return ((load4(a.data()) ^ load4(b.data())) | (load4(a.data() + size - 4) ^ load4(b.data() + size - 4))) == 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Open-addressing table from a code to a row number. A slot is eight bytes,
// 32 bits of the code's hash and the row, so a table for ten thousand codes
// stays small and near the core and one lookup touches one slot; the
// owner's rows hold the codes themselves, and lookups take the function
// giving a row's code. Rows are never removed one by one: clear and insert
// again after rows move.
class CodeIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  void clear() {
    m_slots.clear();
    m_used = 0;
  }
  void reserve(std::size_t codes);
  std::size_t size() const { return m_used; }

  template <class CodeOf>
  std::uint32_t find(std::string_view code, std::uint64_t hash, const CodeOf& codeOf) const {
    if (m_slots.empty()) return kNone;
    const std::uint32_t tag = tagOf(hash);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& slot = m_slots[i];
      if (slot.row == kNone) return kNone;
      if (slot.tag == tag && sameText(codeOf(slot.row), code)) return slot.row;
    }
  }

  // Asks for the slot a lookup of the hash starts at to be fetched early.
  void prefetch(std::uint64_t hash) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[tagOf(hash) & (m_slots.size() - 1)]);
  }

  // The row of the first slot whose hash matches, without comparing codes:
  // a guess, good for fetching that row's memory early. kNone when none.
  std::uint32_t guess(std::uint64_t hash) const {
    if (m_slots.empty()) return kNone;
    const std::uint32_t tag = tagOf(hash);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& slot = m_slots[i];
      if (slot.row == kNone || slot.tag == tag) return slot.row;
    }
  }

  // Adds the row for the code unless the code has one already (the first
  // row keeps it); returns the row the code now has.
  template <class CodeOf>
  std::uint32_t insert(std::string_view code, std::uint64_t hash, std::uint32_t row, const CodeOf& codeOf) {
    if ((m_used + 1) * 4 > m_slots.size() * 3) grow();
    const std::uint32_t tag = tagOf(hash);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      Slot& slot = m_slots[i];
      if (slot.row == kNone) {
        slot = Slot{tag, row};
        ++m_used;
        return row;
      }
      if (slot.tag == tag && codeOf(slot.row) == code) return slot.row;
    }
  }

 private:
  // The slot position comes from the tag too, so growing needs no codes
  // (a table never has more than 2^32 slots: rows are 32 bits).
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t row = kNone;
  };
  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  void rehash(std::size_t slots);
  void grow() { rehash(m_slots.empty() ? 16 : m_slots.size() * 2); }

  // A power of two in size, at most three quarters used: eight slots share
  // a cache line, so a probe past the first slot rarely costs a miss, and
  // the smaller table stays nearer the core.
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

}  // namespace velmora::market
