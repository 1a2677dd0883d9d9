#include "client/records/tick_list.h"

#include <cstring>
#include <stdexcept>

#include "client/records/quote.h"
#include "client/records/quote_packing.h"

namespace velmora::market {

Quote TickList::operator[](std::size_t i) const {
  if (i >= m_count) throw std::out_of_range("TickList");
  const char* at = m_bytes.data();
  for (;; --i) {
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    at += sizeof length;
    if (i == 0) break;
    at += length;
  }
  Quote q;
  unpackQuote(at, q);
  return q;
}

Quote TickList::front() const {
  return (*this)[0];
}

Quote TickList::back() const {
  return (*this)[m_count - 1];
}

void TickList::push_back(const Quote& q) {
  const std::size_t start = m_bytes.size();
  const std::size_t size = packedSize(q);
  const auto length = static_cast<std::uint32_t>(size);
  m_bytes.resize(start + sizeof length + size);
  std::memcpy(m_bytes.data() + start, &length, sizeof length);
  packQuote(q, m_bytes.data() + start + sizeof length);
  ++m_count;
}

}  // namespace velmora::market
