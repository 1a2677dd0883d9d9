#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "client/market/quote.h"

namespace velmora::market {

// A Quote kept as one block (see quote_packing.h). Replacing a stored quote
// then writes a few contiguous cache lines instead of forty separate
// strings, which keeps quote updates as fast with ten thousand contracts as
// with a hundred. Used inside the store only.
class PackedQuote {
 public:
  PackedQuote() = default;
  explicit PackedQuote(const Quote& q) { assign(q); }

  // Reuses the block's room when the new texts fit.
  void assign(const Quote& q);
  Quote unpack() const;

 private:
  std::string m_block;  // empty: a default quote
};

}  // namespace velmora::market
