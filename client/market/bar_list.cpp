/*
 * Builds chart bar lists: each appended bar gets its open-to-close direction and its position in
 * the list.
 */
#include "client/market/bar_list.h"

#include <charconv>

namespace velmora::market {

namespace {

bool toNumber(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must be a number: an empty text or "12a" fails, and barDirection then reports
  // Equal.
  return ec == std::errc() && end == last;
}

}  // namespace

BarDirection barDirection(const std::string& open, const std::string& close) {
  double o = 0;
  double c = 0;
  if (!toNumber(open, o) || !toNumber(close, c)) return BarDirection::Equal;
  if (o > c) return BarDirection::Down;
  if (o < c) return BarDirection::Up;
  return BarDirection::Equal;
}

void BarList::append(BarNode node) {
  node.direction = barDirection(node.open, node.close);
  // The sequence number is the bar's index in the list, so the first bar appended gets 0.
  node.sequence = static_cast<int>(bars.size());
  bars.push_back(std::move(node));
}

}  // namespace velmora::market
