/*
 * Decides which chart-period buttons are enabled from the board name and, on the watchlist board,
 * the selected contract's market code; enabled() then reads one button's flag.
 */
#include "client/market/chart_period_buttons.h"

#include "client/records/board.h"

namespace velmora::market {

bool ChartPeriodButtons::enabled(int button) const {
  switch (button) {
    case 6:
      return week;
    case 7:
      return month;
    case 8:
    case 9:
    case 10:
    case 11:
      return minutes;
    case 12:
      return hour;
    default:
      return false;
  }
}

ChartPeriodButtons chartPeriodButtons(const std::string& boardName, const std::optional<std::string>& marketCode) {
  constexpr ChartPeriodButtons kAll{true, true, true, true};
  constexpr ChartPeriodButtons kNone{false, false, false, false};
  constexpr ChartPeriodButtons kIntraday{false, false, true, true};
  if (boardName == kAShareBoard) return kAll;
  if (boardName == kUsStockBoard) return kNone;
  if (boardName == kWatchlistBoard && marketCode) {
    if (marketCode->starts_with("CSM")) return kAll;
    if (marketCode->starts_with("ASM")) return kNone;
  }
  // Any other board, and the watchlist with no market code or an unmatched prefix, gets only the
  // minute and hour buttons.
  return kIntraday;
}

}  // namespace velmora::market
