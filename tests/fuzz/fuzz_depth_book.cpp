// Depth texts applied to one book, line by line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/records/depth_book.h"

using velmora::market::DepthBook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  DepthBook book;
  const DepthBook fresh;
  std::size_t pos = 0;
  while (pos <= input.size()) {
    std::size_t end = input.find('\n', pos);
    if (end == std::string_view::npos) end = input.size();
    book.apply(input.substr(pos, end - pos));
    pos = end + 1;
  }
  // Texts only move prices and volumes: labels, spares and the marker stay.
  for (std::size_t i = 0; i < 5; ++i) {
    if (book.asks[i].label != fresh.asks[i].label || book.bids[i].label != fresh.bids[i].label) std::abort();
    if (!book.asks[i].spare.empty() || !book.bids[i].spare.empty()) std::abort();
  }
  if (book.marker != -1) std::abort();
  return 0;
}
