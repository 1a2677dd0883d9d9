// What the desk reads from the panel and the ticket: decimal texts, the
// rows of 全部撤单 and of a row click, the contract pick, the history dates
// and the ticket's price and tick scaling.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/desk/decimal_text.h"
#include "client/desk/history_query.h"
#include "client/desk/order_entry.h"
#include "client/desk/trade_panel_host.h"

using namespace velmora::desk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int decimals : {0, 2, 5}) {
    for (bool round : {true, false}) {
      std::string shown = formatDecimal(text, decimals, round);
      // A decimal comes back as digits with exactly `decimals` after the point.
      if (isDecimalText(std::string_view(shown)) && isDecimalText(text)) {
        auto dot = shown.find('.');
        std::size_t fraction = dot == std::string::npos ? 0 : shown.size() - dot - 1;
        if (fraction != static_cast<std::size_t>(decimals)) std::abort();
        if (shown == "-0" || (shown.starts_with("-0.") && shown.find_first_of("123456789") == std::string::npos)) {
          std::abort();
        }
      }
    }
  }
  for (const auto& row : parseCancelAllRows(text)) {
    if (row.t.size() != 14 || !row[OrderRow::kFilledValue].empty()) std::abort();
  }
  (void)parseClickedRow(text);
  std::string code = pickedCode(text);
  if (code.find(',') != std::string::npos) std::abort();
  std::size_t half = size / 2;
  (void)historyDateRefusal(text.substr(0, half), text.substr(half), "20261217");
  (void)scaledPrice(text, 3);
  (void)scaledTick(text);
  (void)extraScale(text, 2);
  return 0;
}
