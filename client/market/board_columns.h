#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/records/quote.h"

namespace velmora::market {

// One column of a quote board list.
struct BoardColumn {
  const char* header;
  int width;  // pixels
};

inline constexpr std::size_t kBoardColumnCount = 16;
inline constexpr std::array<BoardColumn, kBoardColumnCount> kBoardColumns{{
    {"序号", 70},
    {"代码", 80},
    {"名称", 135},
    {"最新价", 90},
    {"涨跌", 90},
    {"买量", 90},
    {"买价", 90},
    {"卖价", 90},
    {"卖量", 90},
    {"成交量", 90},
    {"现手", 90},
    {"最高价", 90},
    {"最低价", 90},
    {"开盘", 70},
    {"幅度", 70},
    {"昨收盘价", 90},
}};

inline constexpr const char* kNotLiveText = "---";
inline constexpr const char* kMainContractMark = "(主力)";

// Text colours of the board, all on black.
enum class CellColour : std::uint8_t { Yellow, Red, Green, LightGrey };

struct Rgb {
  int red;
  int green;
  int blue;
};
Rgb rgbOf(CellColour colour);

// What one row update carries: the live marker and the texts the row shows
// (startTime and stopTime travel along but are not shown).
struct QuoteRow {
  std::int32_t marker = 1;  // -1: the quote is not live
  std::string code;
  std::string name;
  std::string last;
  std::string change;
  std::string bidVolume;
  std::string bidPrice;
  std::string askPrice;
  std::string askVolume;
  std::string volume;
  std::string currentHand;
  std::string high;
  std::string low;
  std::string open;
  std::string changePercent;
  std::string prevClose;
  std::string startTime;
  std::string stopTime;

  // Overwrites every field from the quote (keeping the strings' storage).
  void assign(const Quote& quote, bool live);
  bool operator==(const QuoteRow&) const = default;
};

struct BoardCell {
  std::string text;
  CellColour colour = CellColour::Yellow;

  bool operator==(const BoardCell&) const = default;
};
using BoardRowCells = std::array<BoardCell, kBoardColumnCount>;

// The texts and colours of row `rowIndex` (0-based) showing `row`, prices to
// `precision` decimals.
BoardRowCells boardRowCells(std::size_t rowIndex, const QuoteRow& row, int precision);

// A name holding "(主力)" marks a main contract (red 序号, 代码, 名称).
bool isMainContract(const std::string& name);

}  // namespace velmora::market
