#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "client/market/quote.h"

namespace velmora::market {

// A Quote kept as one block: the texts' end offsets followed by the texts
// back to back. Replacing a stored quote then writes a few contiguous cache
// lines instead of forty separate strings, which keeps quote updates as fast
// with ten thousand contracts as with a hundred. Used inside the store only.
class PackedQuote {
 public:
  static constexpr std::size_t kTexts = 38;  // 18 named texts and 20 levels

  PackedQuote() = default;
  explicit PackedQuote(const Quote& q) { assign(q); }

  // Reuses the block's room when the new texts fit.
  void assign(const Quote& q);
  Quote unpack() const;

 private:
  std::string m_block;
  std::uint8_t m_pending = 0;
  std::int32_t m_changeFlags = 0;
};

}  // namespace velmora::market
