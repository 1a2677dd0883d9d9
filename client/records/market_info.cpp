/*
 * Answers per-market trading steps and board names by matching the market code's first letters
 * against two fixed tables.
 */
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
  // Scanned in table order; e.g. "CSM_P" matches "CSM" and gets 2 decimals, tick 0.01, lot 100.
  for (const auto& [prefix, rules] : kTable) {
    if (marketCode.starts_with(prefix)) return rules;
  }
  // Unlike kRulesForUnknownCode, an unmatched market code gets tick 0.00001.
  return {2, "0.00001", 1, "1"};
}

std::string_view marketName(std::string_view marketCode) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNames{{
      {"CL", "原油"},
      {"GC", "黄金"},
      {"SI", "白银"},
      {"ASM", "美股"},
      {"FEC", "外汇"},
      {"CSM", "A股"},
  }};
  for (const auto& [prefix, name] : kNames) {
    if (marketCode.starts_with(prefix)) return name;
  }
  return {};
}

}  // namespace velmora::market
