/*
 * Hashes code texts for CodeIndex and builds its slot table afresh when reserving or growing.
 */
#include "client/records/code_index.h"

#include <bit>
#include <cstring>

namespace velmora::market {

namespace {

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

std::uint64_t codeHash(std::string_view code) {
  std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ code.size();
  std::size_t i = 0;
  for (; i + 8 <= code.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, code.data() + i, 8);
    h = mix(h ^ word);
  }
  // The last bytes by whole loads that end at the text's end, without a
  // call for the odd length.
  const std::size_t left = code.size() - i;
  std::uint64_t rest = 0;
  // Example: 11 bytes leave 3 after one word; the load covers bytes 3..10 and the shift keeps its
  // top three bytes, bytes 8..10 on a little-endian load.
  if (left != 0 && code.size() >= 8) {
    std::memcpy(&rest, code.data() + code.size() - 8, 8);
    rest >>= 8 * (8 - left);
  } else if (left >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, code.data(), 4);
    std::memcpy(&high, code.data() + left - 4, 4);
    rest = low | static_cast<std::uint64_t>(high) << 32;
  } else if (left != 0) {
    for (std::size_t k = 0; k < left; ++k)
      rest |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[k])) << (8 * k);
  }
  return mix(h ^ rest);
}

void CodeIndex::reserve(std::size_t codes) {
  // Keeps the load at most three quarters with at least 16 slots: 100 codes need 134, rounded up
  // to 256; it never shrinks.
  const std::size_t least = codes * 4 / 3 + 1;
  const std::size_t wanted = std::bit_ceil(least < 16 ? std::size_t{16} : least);
  if (wanted > m_slots.size()) rehash(wanted);
}

void CodeIndex::rehash(std::size_t slots) {
  // Swaps in empty slots (a power of two, for the mask) and re-places entries by tag alone;
  // entries are already distinct, so no codes are compared.
  std::vector<Slot> old(slots);
  old.swap(m_slots);
  const std::size_t mask = m_slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.row == kNone) continue;
    std::size_t i = slot.tag & mask;
    while (m_slots[i].row != kNone) i = (i + 1) & mask;
    m_slots[i] = slot;
  }
}

}  // namespace velmora::market
