#pragma once

#include <string>
#include <string_view>

namespace velmora::market {

// What a board knows about each of its codes: the market the contract
// trades in and the board texts from the contract-list header.
struct MarketInfo {
  std::string marketCode;
  std::string boardName;
  std::string boardNote;

  bool operator==(const MarketInfo&) const = default;
};

// Per-market trading steps, chosen by the first letters of the market code.
struct MarketRules {
  int precision = 2;               // decimals of a price
  std::string_view tick = "0.01";  // minimum price step
  int lot = 1;                     // quantity step
  std::string_view lotText = "1";

  bool operator==(const MarketRules&) const = default;
};

// The table of market codes, first matching prefix wins ("CL", "GC", "SI",
// "ASM", "FEC", "CSM"); any other code gets 2 decimals, tick "0.00001", lot 1.
MarketRules marketRulesFor(std::string_view marketCode);

// The board name of a market by the first letters of its code ("CL" 原油,
// "GC" 黄金, "SI" 白银, "ASM" 美股, "FEC" 外汇, "CSM" A股); empty for others.
std::string_view marketName(std::string_view marketCode);

// For a contract code that no board holds.
constexpr MarketRules kRulesForUnknownCode{2, "0.01", 1, "1"};

}  // namespace velmora::market
