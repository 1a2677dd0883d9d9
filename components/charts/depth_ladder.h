#pragma once

#include <QWidget>
#include <array>
#include <deque>
#include <string>

#include "components/charts/chart_events.h"

namespace velmora::components {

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
};

// The eighteen texts of the contract's figures and the sign of its change
// (1 up or unknown, 2 down, 0 none): 1 code, 2 name, 3 last, 4 change,
// 5 change percent, 6 volume, 7 current hand, 9 current hand ("---"),
// 12 previous close, 13 open, 14 high, 15 low (1-based, as filled).
struct StockInfo {
  std::array<std::string, 18> texts;
  int sign = 1;
  static StockInfo empty();  // eighteen "---"
};

// One trade tick: time, price and its colour, volume and its colour.
struct TickRow {
  std::string time;
  std::string price;
  int priceColour = 255;
  std::string volume;
  int volumeColour = 0xff00;
  std::string side = "+1";
  std::string sideText = "买 入";
  int one = 1;
  std::array<int, 3> spare{};
};

// The depth ladder with its trade ticks: the contract's figures, five levels
// a side (info mode 1) or the best level only (mode 0), and the latest
// ticks newest first. A button at the top switches the full depth feed on
// and off (events 5 and 4). GUI thread.
class DepthLadder final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 250;
  static constexpr int kMaxTicks = 200;

  explicit DepthLadder(QWidget* parent = nullptr);

  void registerMessage(int eventIndex, int messageId) { m_events.registerMessage(eventIndex, messageId); }
  void setEventSink(ChartEventSink sink) { m_events.setSink(std::move(sink)); }
  void updateSellBuyParam(const SellBuyParam& param);
  void setSellBuyInfoMode(int mode);
  void updateStockInfo(const StockInfo& info);
  void addDepthData(const TickRow& tick);
  void clearDepthData();
  void clearSelectStatus();
  void setPrecision(int precision);

  int infoMode() const { return m_mode; }
  const SellBuyParam& sellBuy() const { return m_param; }
  const StockInfo& stockInfo() const { return m_info; }
  const std::deque<TickRow>& ticks() const { return m_ticks; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect feedButton() const;

  ChartEventTable m_events;
  SellBuyParam m_param = SellBuyParam::empty();
  StockInfo m_info = StockInfo::empty();
  std::deque<TickRow> m_ticks;
  int m_mode = 0;
  int m_precision = 2;
  int m_selected = -1;
};

}  // namespace velmora::components
