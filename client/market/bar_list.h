#pragma once

#include <array>
#include <string>
#include <vector>

namespace velmora::market {

// Direction of a bar: open above close, below close, or equal (as numbers).
enum class BarDirection : int { Equal = 0, Up = 1, Down = 2 };

// One bar (candle). Prices and volume are texts as received.
struct BarNode {
  std::string key;  // yyyymmdd for day bars, "yyyymmdd HH:MM" (or with seconds) for minute bars
  std::string open;
  std::string high;
  std::string low;
  std::string close;
  std::string volume;
  BarDirection direction = BarDirection::Equal;
  int sequence = 0;  // 0, 1, 2 ... in list order

  bool operator==(const BarNode&) const = default;
};

// The bars of one chart load, in arrival order. header[2] holds the period
// in decimal ("%d": minutes; 0 day, 5040 week, 43200 month, -100 time-share).
struct BarList {
  std::array<std::string, 4> header;
  std::vector<BarNode> bars;

  std::size_t count() const { return bars.size(); }
  // Appends with the direction computed and the next sequence number.
  void append(BarNode node);

  bool operator==(const BarList&) const = default;
};

// open vs close compared as decimal numbers; non-numbers compare as equal.
BarDirection barDirection(const std::string& open, const std::string& close);

}  // namespace velmora::market
