#pragma once

#include <array>
#include <optional>
#include <string>

namespace velmora::market {

// The chart-period buttons of the button bar that follow the board's
// selection: 6 week, 7 month, 8-11 one, five, fifteen and thirty minutes,
// 12 sixty minutes (the day button 5 is never touched).
inline constexpr int kFirstPeriodButton = 6;
inline constexpr int kLastPeriodButton = 12;

struct ChartPeriodButtons {
  bool week = false;
  bool month = false;
  bool minutes = false;  // 8-11
  bool hour = false;     // 12

  bool enabled(int button) const;
  bool operator==(const ChartPeriodButtons&) const = default;
};

// Which buttons are on for the current board and, on 我的板块, the market
// code of the selected contract (nothing when no row is selected).
ChartPeriodButtons chartPeriodButtons(const std::string& boardName, const std::optional<std::string>& marketCode);

}  // namespace velmora::market
