#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::market {

struct Quote;

// The ticks of a quote message: a copy of the quote at every change, oldest
// first. Kept packed in one buffer, so taking a tick copies a few short
// texts rather than a whole Quote; reading one walks to it and unpacks it
// (lists are read front to back). clear() keeps the room for the next cycle.
class TickList {
 public:
  std::size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  Quote operator[](std::size_t i) const;
  Quote front() const;
  Quote back() const;

  void push_back(const Quote& q);
  // Asks for the room the next tick goes to to be fetched early.
  void prefetch() const { __builtin_prefetch(m_bytes.data() + m_bytes.size()); }
  void clear() {
    m_bytes.clear();
    m_count = 0;
  }

  bool operator==(const TickList&) const = default;

 private:
  // Each tick as its packed length (four bytes) and the packed quote, so
  // a copy of the list is one allocation. A vector: clearing it leaves its
  // room untouched, where a string would write its terminator there.
  std::vector<char> m_bytes;
  std::size_t m_count = 0;
};

}  // namespace velmora::market
