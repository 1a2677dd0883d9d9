#include "client/records/market_info.h"

#include <array>
#include <utility>

namespace velmora::market {

MarketRules marketRulesFor(std::string_view marketCode) {
  static constexpr std::array<std::pair<std::string_view, MarketRules>, 6> kTable{{
      {"CL", {2, "0.01", 1, "1"}},
      {"GC", {1, "0.1", 1, "1"}},
      {"SI", {3, "0.005", 1, "1"}},
      {"ASM", {2, "0.01", 100, "100"}},
      {"FEC", {5, "0.00001", 10000, "10000"}},
      {"CSM", {2, "0.01", 100, "100"}},
  }};
  for (const auto& [prefix, rules] : kTable) {
    if (marketCode.starts_with(prefix)) return rules;
  }
  return {2, "0.00001", 1, "1"};
}

}  // namespace velmora::market
