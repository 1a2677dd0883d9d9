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
  std::uint64_t rest = 0;
  if (i < code.size()) std::memcpy(&rest, code.data() + i, code.size() - i);
  return mix(h ^ rest);
}

void CodeIndex::reserve(std::size_t codes) {
  const std::size_t wanted = std::bit_ceil(codes * 2 < 16 ? std::size_t{16} : codes * 2);
  if (wanted > m_slots.size()) rehash(wanted);
}

void CodeIndex::rehash(std::size_t slots) {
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
