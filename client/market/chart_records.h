#pragma once

#include <array>
#include <string>

// The records the main window hands to the chart components. Plain data, so
// the core fills them and any drawing (the Qt components, the headless
// client's JSON lines) reads them.
namespace velmora::market {

// The eight display figures of the chart contract: 0 name, 1 last, 2 change,
// 3 change percent, 4 open, 5 high, 6 low, 7 previous close.
struct ChartTitleInfo {
  std::array<std::string, 8> texts;
  const std::string& name() const { return texts[0]; }
  const std::string& prevClose() const { return texts[7]; }
  bool operator==(const ChartTitleInfo&) const = default;
};

// Five levels a side: prices, their colours (COLORREF 0x00bbggrr) and
// volumes. Asks in display order 卖五 ... 卖一, bids 买一 ... 买五.
struct SellBuyParam {
  std::array<std::string, 5> askPrices;
  std::array<int, 5> askColours{};
  std::array<std::string, 5> askVolumes;
  std::array<std::string, 5> bidPrices;
  std::array<int, 5> bidColours{};
  std::array<std::string, 5> bidVolumes;

  // "---" everywhere, colour 255.
  static SellBuyParam empty();
  bool operator==(const SellBuyParam&) const = default;
};

// The eighteen texts of the contract's figures (0-based here: 0 code, 1 name,
// 2 last, 3 change, 4 change percent, 5 volume, 6 current hand or "0",
// 8 current hand or "---", 11 previous close, 12 open, 13 high, 14 low) and
// the sign of the change: 1 up or unknown, 2 down, 0 none.
struct StockInfo {
  std::array<std::string, 18> texts;
  int sign = 1;
  static StockInfo empty();  // eighteen "---"
  bool operator==(const StockInfo&) const = default;
};

// One trade tick for the ladder.
struct TickRow {
  std::string code;  // the contract the tick is of (not drawn)
  std::string time;  // HH:MM:SS
  std::string price;
  int priceColour = 255;
  std::string volume;
  int volumeColour = 0xff00;
  std::string side = "+1";
  std::string sideText = "买 入";
  int one = 1;
  std::array<int, 3> spare{};
  bool operator==(const TickRow&) const = default;
};

}  // namespace velmora::market
