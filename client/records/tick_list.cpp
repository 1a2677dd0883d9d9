/*
 * Stores a message's ticks as packed quotes, either in the list's own buffer or linked through a
 * shared TickArena by offsets. push_back with an arena appends there while the list is empty or
 * already lives in that arena, and otherwise falls back to the own buffer. Copying or appending
 * without an arena turns arena ticks into own ones, so only arena-filled lists depend on the arena
 * staying uncleared. Reading walks to a tick and unpacks it.
 */
#include "client/records/tick_list.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "client/records/quote.h"
#include "client/records/quote_packing.h"

namespace velmora::market {

namespace {

// An arena tick: the offset of the next tick of its list, its packed
// length, then the packed quote. An own tick has the length only.
constexpr std::size_t kLinkBytes = sizeof(std::uint32_t);
constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

// Ticks start at any byte offset, so words are read and written with memcpy in native byte order.
std::uint32_t readWord(const char* at) {
  std::uint32_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

void writeWord(char* at, std::uint32_t word) {
  std::memcpy(at, &word, sizeof word);
}

}  // namespace

TickList& TickList::operator=(const TickList& other) {
  if (this == &other) return *this;
  if (other.m_arena == nullptr) {
    if (m_own.size() < other.m_used) m_own.resize(other.m_used);
    if (other.m_used != 0) std::memcpy(m_own.data(), other.m_own.data(), other.m_used);
    m_used = other.m_used;
  } else {
    // A copy keeps its own ticks: the arena is the cycle's only. One walk
    // along the links for the size, one for the copy.
    const char* arena = other.m_arena->m_bytes.data();
    std::size_t bytes = 0;
    std::uint32_t link = other.m_first;
    for (std::size_t i = 0; i < other.m_count; ++i, link = readWord(arena + link)) {
      // Each tick's size is its length word plus the packed bytes; the link word stays behind, so
      // the copy has the own layout.
      bytes += kLengthBytes + readWord(arena + link + kLinkBytes);
    }
    if (m_own.size() < bytes) m_own.resize(bytes);
    std::size_t at = 0;
    link = other.m_first;
    for (std::size_t i = 0; i < other.m_count; ++i, link = readWord(arena + link)) {
      const char* tick = arena + link + kLinkBytes;
      const std::size_t size = kLengthBytes + readWord(tick);
      std::memcpy(m_own.data() + at, tick, size);
      at += size;
    }
    m_used = static_cast<std::uint32_t>(bytes);
  }
  m_arena = nullptr;
  m_count = other.m_count;
  return *this;
}

bool TickList::operator==(const TickList& other) const {
  if (m_count != other.m_count) return false;
  for (std::size_t i = 0; i < m_count; ++i) {
    const char* a = tickAt(i);
    const char* b = other.tickAt(i);
    const std::uint32_t length = readWord(a);
    if (length != readWord(b) || std::memcmp(a + kLengthBytes, b + kLengthBytes, length) != 0) return false;
  }
  return true;
}

const char* TickList::tickAt(std::size_t i) const {
  if (m_arena != nullptr) {
    const char* bytes = m_arena->m_bytes.data();
    std::uint32_t at = m_first;
    // Follow i links, then step past the link word, so both layouts return a pointer to the length
    // word.
    for (; i > 0; --i) at = readWord(bytes + at);
    return bytes + at + kLinkBytes;
  }
  const char* at = m_own.data();
  for (; i > 0; --i) at += kLengthBytes + readWord(at);
  return at;
}

Quote TickList::operator[](std::size_t i) const {
  if (i >= m_count) throw std::out_of_range("TickList");
  Quote q;
  unpackQuote(tickAt(i) + kLengthBytes, q);
  return q;
}

Quote TickList::front() const {
  return (*this)[0];
}

Quote TickList::back() const {
  // On an empty list m_count - 1 wraps to a huge index, so back throws out_of_range just as front
  // does.
  return (*this)[m_count - 1];
}

char* TickList::ownRoom(std::size_t bytes) {
  const std::size_t needed = m_used + bytes;
  if (needed > m_own.size()) m_own.resize(std::max(needed, m_own.size() * 2));
  return m_own.data() + m_used;
}

void TickList::push_back(const Quote& q) {
  // Copy-constructing and then move-assigning moves any arena ticks into own room, so this
  // overload never links into an arena.
  if (m_arena != nullptr) *this = TickList(*this);  // its own ticks from now on
  const std::size_t size = packedSize(q);
  // Room for the slack is asked for because packQuoteInRoom may write past the packed size. m_used
  // advances by the length word and size only, so the next tick overwrites those bytes.
  char* at = ownRoom(kLengthBytes + size + kPackSlack);
  writeWord(at, static_cast<std::uint32_t>(size));
  packQuoteInRoom(q, at + kLengthBytes);
  m_used += static_cast<std::uint32_t>(kLengthBytes + size);
  ++m_count;
}

void TickList::push_back(const Quote& q, TickArena& arena) {
  // A list already in its own buffer, or in another arena, keeps its ticks where they are.
  if (m_count != 0 && m_arena != &arena) {
    push_back(q);
    return;
  }
  const std::size_t size = packedSize(q);
  const std::size_t start = arena.m_used;
  const std::size_t needed = start + kLinkBytes + kLengthBytes + size;
  if (needed + kPackSlack > arena.m_bytes.size()) {
    arena.m_bytes.resize(std::max(needed + kPackSlack, arena.m_bytes.size() * 2));
  }
  char* at = arena.m_bytes.data() + start;
  // Link 0 marks the newest tick. The previous newest, at m_last, is pointed here below; offsets
  // stay valid when the arena's vector grows.
  writeWord(at, 0);
  writeWord(at + kLinkBytes, static_cast<std::uint32_t>(size));
  packQuoteInRoom(q, at + kLinkBytes + kLengthBytes);
  arena.m_used = needed;
  const auto offset = static_cast<std::uint32_t>(start);
  if (m_count == 0) {
    m_arena = &arena;
    m_first = offset;
  } else {
    writeWord(arena.m_bytes.data() + m_last, offset);
  }
  m_last = offset;
  ++m_count;
}

}  // namespace velmora::market
