#include "client/shell/chart_wiring.h"

namespace velmora::shell {

ChartWiring::ChartWiring(CKavendoDlg& dialog, gateway::ConnectionService& service, market::StoreHandlers& storeHandlers,
                         market::ContractStore& store, market::IChartViews& views) {
  market::ChartBarSources sources;
  sources.minuteBars = [this](int period, const market::KLineRange& range, const std::string& key, bool& gotData) {
    market::KLineLoadState state = market::KLineLoadState::Loading;
    market::BarList bars = m_kLine.fetchMinuteBars(period, range, key, state);
    gotData = state == market::KLineLoadState::Loaded;
    return bars;
  };
  sources.dayBars = [this](const std::string& key, int firstDate, int lastDate, bool& gotData) {
    market::KLineLoadState state = market::KLineLoadState::Loading;
    // Today's bar comes from the live quote, never from the service.
    market::BarList bars = m_kLine.fetchDayBars(key, firstDate, lastDate, "", state);
    gotData = state == market::KLineLoadState::Loaded;
    return bars;
  };
  m_bridge = std::make_unique<market::ChartBridge>(
      dialog.hub(), store, views, std::move(sources),
      [&service](const std::string& market, bool on) { service.setDepthDisplay(market, on); });

  auto& hooks = dialog.hooks();
  hooks.chooseKLineEndpoints = [this, config = AppConfig(dialog.paths().binDir + "Config.ini")](bool live) {
    m_kLine.setEndpoint(config.kLineSoapUrl(live));
  };
  hooks.chartMarket = [this] { return m_bridge->chartMarket(); };
  hooks.showChartContract = [this](const std::string& code) { m_bridge->selectContract(code); };
  hooks.createCharts = [this, before = hooks.createCharts] {
    if (before) before();
    m_bridge->registerHandlers();
  };
  hooks.shutdownThreadWork = [this, before = hooks.shutdownThreadWork] {
    if (before) before();
    m_bridge->stop();
  };
  auto& listener = storeHandlers.listener();
  listener.quoteUpdated = [this, before = listener.quoteUpdated](const market::QuoteMessage& m,
                                                                 const market::QuoteUpdateResult& rows) {
    if (before) before(m, rows);
    m_bridge->onQuote(m);
  };
  listener.depthArrived = [this, before = listener.depthArrived](const market::DepthBook& book,
                                                                 const market::DepthRecord& record) {
    if (before) before(book, record);
    m_bridge->onDepth(book, record);
  };
}

ChartWiring::~ChartWiring() {
  m_bridge->unregisterHandlers();
}

}  // namespace velmora::shell
