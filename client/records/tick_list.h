#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora::market {

struct Quote;
class TickArena;

// The ticks of a quote message: a copy of the quote at every change, oldest
// first. Kept packed (the form of quote_packing.h), so taking a tick copies
// a few short texts rather than a whole Quote; reading one walks to it and
// unpacks it (lists are read front to back). clear() keeps the room for the
// next cycle.
//
// A list filled through an arena keeps its ticks there, linked, next to the
// ticks of the other lists of the same cycle; it reads as long as the arena
// is not cleared, and a copy of it holds its own ticks.
class TickList {
 public:
  TickList() = default;
  TickList(const TickList& other) { *this = other; }
  TickList(TickList&& other) noexcept { *this = std::move(other); }
  TickList& operator=(const TickList& other);
  TickList& operator=(TickList&& other) noexcept {
    m_own = std::move(other.m_own);
    m_arena = std::exchange(other.m_arena, nullptr);
    m_used = std::exchange(other.m_used, 0);
    m_count = std::exchange(other.m_count, 0);
    m_first = std::exchange(other.m_first, 0);
    m_last = std::exchange(other.m_last, 0);
    return *this;
  }

  std::size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  Quote operator[](std::size_t i) const;
  Quote front() const;
  Quote back() const;

  void push_back(const Quote& q);
  // The same, the tick kept in the arena while the list is empty or keeps
  // its ticks there already.
  void push_back(const Quote& q, TickArena& arena);
  void clear() {
    m_arena = nullptr;
    m_used = 0;
    m_count = 0;
  }

  // Equal ticks in the same order, wherever they are kept: the packed form
  // is one per quote.
  bool operator==(const TickList& other) const;

 private:
  // Where tick i starts (its packed length, then the packed quote).
  const char* tickAt(std::size_t i) const;
  char* ownRoom(std::size_t bytes);

  // Own ticks: each as its packed length (four bytes) and the packed quote,
  // the first m_used bytes of m_own; the rest is room, never cleared.
  std::vector<char> m_own;
  // Arena ticks: from m_first, each linked to the next; m_last is the
  // newest. Offsets, so the arena may grow.
  const TickArena* m_arena = nullptr;
  std::uint32_t m_used = 0;
  std::uint32_t m_count = 0;
  std::uint32_t m_first = 0;
  std::uint32_t m_last = 0;
};

// Room for the ticks of many lists over one cycle: written front to back,
// so a cycle's ticks are a few lines near the core rather than a line or
// two in each list's own room. clear() ends what was kept for every list
// filled through it.
class TickArena {
 public:
  void clear() { m_used = 0; }
  std::size_t size() const { return m_used; }

 private:
  friend class TickList;
  std::vector<char> m_bytes;
  std::size_t m_used = 0;
};

}  // namespace velmora::market
