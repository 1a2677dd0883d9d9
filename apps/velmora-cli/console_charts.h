#pragma once

#include <functional>
#include <string>

#include "client/market/chart_bridge.h"

namespace velmora::cli {

// The chart hosts of the headless client: every call of the chart bridge
// becomes one JSON line {"chart":"<what>",...}; every ladder update too
// ("depth", "stock", one "tick" per tick row), so scripts see the ladders.
// Live updates of the open chart are not printed (the 11108 lines carry
// them). GUI thread.
class ConsoleCharts final : public market::IChartViews {
 public:
  explicit ConsoleCharts(std::function<void(const std::string&)> print) : m_print(std::move(print)) {}

  void showView(market::ChartView view) override;
  void setPrecision(int precision) override;
  void setTitleInfo(const market::ChartTitleInfo& info) override;
  void kLinePacket(const market::BarList& bars) override;
  void kLineRealtime(const market::Quote&) override {}
  void kLineOperate(int what, int how) override;
  void timeSharePacket(const std::string& open, const std::string& close, const market::BarList& bars) override;
  void timeShareRealtime(const market::Quote&) override {}
  void noData(market::ChartView view) override;
  void ladderSellBuy(const market::SellBuyParam& param) override;
  void ladderInfoMode(int mode) override;
  void ladderStockInfo(const market::StockInfo& info) override;
  void ladderTick(const market::TickRow& tick) override;
  void ladderClear() override;
  void setButtonChecked(int index) override;
  void setButtonEnabled(int index, bool enabled) override;

 private:
  std::function<void(const std::string&)> m_print;
  int m_precision = -1;
  market::ChartTitleInfo m_title;
};

}  // namespace velmora::cli
