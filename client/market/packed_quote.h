#pragma once

#include <cstdint>
#include <memory>

#include "client/records/quote.h"

namespace velmora::market {

// A Quote kept as one block (see quote_packing.h). Replacing a stored quote
// then writes a few contiguous cache lines instead of forty separate
// strings, which keeps quote updates as fast with ten thousand contracts as
// with a hundred. Used inside the store only.
// Sixteen bytes itself, so rows holding one stay small.
class PackedQuote {
 public:
  PackedQuote() = default;
  explicit PackedQuote(const Quote& q) { assign(q); }
  PackedQuote(const PackedQuote& other);
  PackedQuote(PackedQuote&&) noexcept = default;
  PackedQuote& operator=(const PackedQuote& other);
  PackedQuote& operator=(PackedQuote&&) noexcept = default;

  // Reuses the block's room when the new texts fit.
  void assign(const Quote& q);
  Quote unpack() const;

 private:
  std::unique_ptr<char[]> m_block;
  std::uint32_t m_size = 0;  // 0: a default quote
  std::uint32_t m_room = 0;
};

}  // namespace velmora::market
