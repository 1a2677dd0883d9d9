#pragma once

#include <QKeyEvent>
#include <QWidget>
#include <functional>

#include "client/market/chart_bridge.h"

namespace velmora::platform {
class Hub;
}
namespace velmora::components {
class ButtonBar;
class CandleChart;
class DepthLadder;
class TimeShareChart;
}  // namespace velmora::components

namespace velmora::ui {

// One chart host: the chart on the left, the 250-pixel depth ladder on the
// right (toggled by the chart's 1027), filling the upper area when shown.
// Chart events go to the main window through the hub: 1029/1030 depth feed,
// 1031 as 11107 (more bars), 1032 period chosen.
class ChartHost final : public QWidget {
  Q_OBJECT
 public:
  ChartHost(platform::Hub& hub, QWidget* chart, components::DepthLadder* ladder, bool kLine, QWidget* parent);
  components::DepthLadder* ladder() const { return m_ladder; }
  // A letter or digit typed in the host opens the contract search when this
  // says it took the key.
  void setSearchKeys(std::function<bool(const QKeyEvent*)> searchKeys) { m_searchKeys = std::move(searchKeys); }
  void toggleLadder();
  bool ladderShown() const { return m_ladderShown; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutParts();
  platform::Hub& m_hub;
  QWidget* m_chart;
  components::DepthLadder* m_ladder;
  bool m_kLine;
  bool m_ladderShown = true;
  std::function<bool(const QKeyEvent*)> m_searchKeys;
};

// The two chart hosts over the main window's upper area, as the chart
// bridge drives them. GUI thread.
class ChartHosts final : public QObject, public market::IChartViews {
  Q_OBJECT
 public:
  // The button bar is looked up when a button changes (it is made later).
  ChartHosts(platform::Hub& hub, QWidget* upperArea, std::function<components::ButtonBar*()> buttonBar);

  components::CandleChart* candle() const { return m_candle; }
  components::TimeShareChart* timeShare() const { return m_timeShare; }
  ChartHost* kLineHost() const { return m_kLineHost; }
  ChartHost* timeShareHost() const { return m_timeShareHost; }
  void setSearchKeys(const std::function<bool(const QKeyEvent*)>& searchKeys) {
    m_kLineHost->setSearchKeys(searchKeys);
    m_timeShareHost->setSearchKeys(searchKeys);
  }

  void showView(market::ChartView view) override;
  void setPrecision(int precision) override;
  void setTitleInfo(const market::ChartTitleInfo& info) override;
  void kLinePacket(const market::BarList& bars) override;
  void kLineRealtime(const market::Quote& latest) override;
  void kLineOperate(int what, int how) override;
  void timeSharePacket(const std::string& open, const std::string& close, const market::BarList& bars) override;
  void timeShareRealtime(const market::Quote& latest) override;
  void noData(market::ChartView view) override;
  void ladderSellBuy(const market::SellBuyParam& param) override;
  void ladderInfoMode(int mode) override;
  void ladderStockInfo(const market::StockInfo& info) override;
  void ladderTick(const market::TickRow& tick) override;
  void ladderClear() override;
  void setButtonChecked(int index) override;
  void setButtonEnabled(int index, bool enabled) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* m_upper;
  std::function<components::ButtonBar*()> m_buttonBar;
  components::CandleChart* m_candle;
  components::TimeShareChart* m_timeShare;
  ChartHost* m_kLineHost;
  ChartHost* m_timeShareHost;
};

}  // namespace velmora::ui
