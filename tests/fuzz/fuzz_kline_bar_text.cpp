// K-line service texts converted to bar lists, day and minute forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/market/kline_bar_text.h"

using namespace velmora::market;

namespace {

// Aborts on the first bar that breaks the list's shape: sequence numbers equal positions from 0,
// and open, close and volume are never empty.
void checkList(const BarList& list, bool minutes) {
  for (std::size_t i = 0; i < list.bars.size(); ++i) {
    const BarNode& b = list.bars[i];
    if (b.sequence != static_cast<int>(i)) std::abort();
    if (b.open.empty() || b.close.empty() || b.volume.empty()) std::abort();
    // Day keys have 8 characters, like the 20170303 passed below, and minute keys have 14.
    if (b.key.size() != (minutes ? 14u : 8u)) std::abort();
    // Keys never go back in time.
    if (i > 0 && b.key < list.bars[i - 1].key) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  KLineRange range{20170227, 20170305, 9 * 60, 15 * 60};
  BarList days = parseDayBars(input, range, "20170303");
  checkList(days, false);
  for (const auto& b : days.bars) {
    // The date given as the third argument must never come back as a day bar.
    if (b.key == "20170303") std::abort();
  }
  checkList(parseMinuteBars(input, range, 5), true);
  return 0;
}
