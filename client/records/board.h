#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/records/market_info.h"
#include "client/records/quote.h"

namespace velmora::market {

// One row of a board.
struct Contract {
  std::string code;  // the key within a board
  std::string name;
  std::int32_t sortWeight = 0;  // larger weights come first
  std::string extra;            // fourth field of the gateway's contract item; empty for A-shares
  Quote quote;

  bool operator==(const Contract&) const = default;
};

// A named group of contracts: one tab of the quote board.
struct Board {
  std::string name;
  std::unordered_map<std::string, MarketInfo> map;  // contract code -> market
  std::vector<Contract> contracts;                  // in board order once stored

  bool operator==(const Board&) const = default;
};

constexpr std::string_view kCrudeOilBoard = "原油";
constexpr std::string_view kGoldBoard = "黄金";
constexpr std::string_view kSilverBoard = "白银";
constexpr std::string_view kUsStockBoard = "美股";
constexpr std::string_view kForexBoard = "外汇";
constexpr std::string_view kAShareBoard = "A股";
constexpr std::string_view kWatchlistBoard = "我的板块";

// 原油 0, 黄金 1, 白银 2, 美股 3, 外汇 4, A股 5, any other name 6, 我的板块 7.
int boardRank(std::string_view boardName);

}  // namespace velmora::market
