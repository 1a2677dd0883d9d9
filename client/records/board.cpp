/*
 * Gives a board name its sort rank by scanning the six market boards in order; a name not found
 * falls through to 6, or 7 for the watchlist, so both sort after every market board.
 */
#include "client/records/board.h"

#include <array>

namespace velmora::market {

int boardRank(std::string_view boardName) {
  static constexpr std::array<std::string_view, 6> kCategories{kCrudeOilBoard, kGoldBoard,  kSilverBoard,
                                                               kUsStockBoard,  kForexBoard, kAShareBoard};
  for (std::size_t i = 0; i < kCategories.size(); ++i) {
    if (kCategories[i] == boardName) return static_cast<int>(i);
  }
  return boardName == kWatchlistBoard ? 7 : 6;
}

}  // namespace velmora::market
