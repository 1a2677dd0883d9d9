#include "client/market/packed_quote.h"

#include "client/market/quote_packing.h"

namespace velmora::market {

void PackedQuote::assign(const Quote& q) {
  m_block.resize(packedSize(q));
  packQuote(q, m_block.data());
}

Quote PackedQuote::unpack() const {
  Quote q;
  if (!m_block.empty()) unpackQuote(m_block.data(), q);
  return q;
}

}  // namespace velmora::market
