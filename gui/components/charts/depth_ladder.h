#pragma once

#include <QWidget>
#include <array>
#include <deque>
#include <string>

#include "client/market/chart_records.h"
#include "gui/components/charts/chart_events.h"

namespace velmora::components {

using market::SellBuyParam;
using market::StockInfo;
using market::TickRow;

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
  // The price of the level row under `point`; empty for a point off the
  // levels or a level without a price.
  QString levelPriceAt(const QPoint& point) const;

 signals:
  // Click-to-trade: a click on a level row, and a double click.
  void levelClicked(const QString& price);
  void levelDoubleClicked(const QString& price);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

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
