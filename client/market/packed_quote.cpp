/*
 * Stores a Quote as one packed byte block through quote_packing's pack and unpack functions. The
 * block's used size is kept apart from its room, so a later assign can reuse the block.
 */
#include "client/market/packed_quote.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "client/records/quote_packing.h"

namespace velmora::market {

// A copy gets a block of exactly the used size, not the source's spare room.
PackedQuote::PackedQuote(const PackedQuote& other) : m_size(other.m_size), m_room(other.m_size) {
  if (m_size != 0) {
    m_block = std::make_unique_for_overwrite<char[]>(m_size);
    std::memcpy(m_block.get(), other.m_block.get(), m_size);
  }
}

PackedQuote& PackedQuote::operator=(const PackedQuote& other) {
  if (this != &other) *this = PackedQuote(other);
  return *this;
}

void PackedQuote::assign(const Quote& q) {
  const std::size_t size = packedSize(q);
  // This check runs before anything changes, so a throw leaves the stored quote as it was.
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("quote too large to store");
  if (size > m_room) {
    m_block = std::make_unique_for_overwrite<char[]>(size);
    m_room = static_cast<std::uint32_t>(size);
  }
  packQuote(q, m_block.get());
  m_size = static_cast<std::uint32_t>(size);
}

Quote PackedQuote::unpack() const {
  Quote q;
  if (m_size != 0) unpackQuote(m_block.get(), q);
  return q;
}

}  // namespace velmora::market
