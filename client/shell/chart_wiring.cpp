/*
 * Builds the chart side of the main window. The constructor gives a ChartBridge its bar sources:
 * the K-line client always, and the A-share quote client and the trading calendar when they are
 * given. It then chains the bridge into the dialog's start-up and shutdown hooks and into the
 * store's quote and depth listener. Depth from the quote poller reaches the bridge only through
 * tasks posted to the hub's dispatcher, and each task checks a shared alive flag that the
 * destructor clears before it unregisters the bridge's handlers.
 */
#include "client/shell/chart_wiring.h"

#include <ctime>

namespace velmora::shell {

ChartWiring::ChartWiring(CKavendoDlg& dialog, gateway::ConnectionService& service, market::StoreHandlers& storeHandlers,
                         market::ContractStore& store, market::IChartViews& views, Services services) {
  market::ChartBarSources sources;
  // State starts as Loading, and gotData is true only when the fetch leaves it Loaded, so any
  // other outcome reports no data alongside whatever bars came back.
  sources.minuteBars = [this](int period, const market::KLineRange& range, const std::string& key, bool& gotData) {
    market::KLineLoadState state = market::KLineLoadState::Loading;
    market::BarList bars = m_kLine.fetchMinuteBars(period, range, key, state);
    gotData = state == market::KLineLoadState::Loaded;
    return bars;
  };
  sources.dayBars = [this](const std::string& key, int firstDate, int lastDate, bool& gotData) {
    market::KLineLoadState state = market::KLineLoadState::Loading;
    // Today's bar comes from the live quote, never from the service.
    market::BarList bars =
        m_kLine.fetchDayBars(key, firstDate, lastDate, market::localDateText(std::time(nullptr)), state);
    gotData = state == market::KLineLoadState::Loaded;
    return bars;
  };
  // Without a quote client the A-share source stays empty, as do both calendar sources further
  // down when there is no calendar.
  if (services.quotes != nullptr) {
    sources.aShareBars = [quotes = services.quotes](const std::string& code, int period, int first, int last) {
      return quotes->fetchKDataSync(code, period, 0, std::to_string(first), std::to_string(last));
    };
  }
  if (const auto* calendar = services.calendar) {
    sources.timeShareDay = [calendar](const std::string& startTime, const std::string& marketCode) {
      return calendar->chooseTimeShareDay(startTime, marketCode);
    };
    sources.tradingDayBefore = [calendar](const std::string& date, int count) {
      return calendar->earliestTradingDayBefore(date, count, "");
    };
  }
  // The depth callback captures the connection service by reference, so the service must outlive
  // the bridge.
  m_bridge = std::make_unique<market::ChartBridge>(
      dialog.hub(), store, views, std::move(sources),
      [&service](const std::string& market, bool on) { service.setDepthDisplay(market, on); });

  if (services.quotes != nullptr) {
    // The five levels of an HTTP quote of the chart's code, from the poller
    // thread to the GUI thread.
    market::QuoteServiceSinks sinks;
    auto* bridge = m_bridge.get();
    // A copy of the shared flag, so tasks still queued after this object is gone read false
    // instead of touching a destroyed bridge.
    auto alive = m_alive;
    sinks.chartShowsCode = [bridge, alive](const std::string& code) { return *alive && bridge->showsCode(code); };
    sinks.depthIntake = [bridge, alive, &hub = dialog.hub()](const std::string& code,
                                                             const market::DepthRecord& record) {
      // The code and the record are copied into the task, which runs onAShareDepth on the
      // dispatcher's thread.
      hub.dispatcher().post([bridge, alive, code, record] {
        if (*alive) bridge->onAShareDepth(code, record);
      });
    };
    services.quotes->setSinks(std::move(sinks));
  }
  auto& hooks = dialog.hooks();
  // Config.ini is read once here, and each call picks the live or non-live URL from that copy.
  hooks.chooseKLineEndpoints = [this, config = AppConfig(dialog.paths().binDir + "Config.ini")](bool live) {
    m_kLine.setEndpoint(config.kLineSoapUrl(live));
  };
  hooks.chartMarket = [this] { return m_bridge->chartMarket(); };
  hooks.showChartContract = [this](const std::string& code) { m_bridge->selectContract(code); };
  // Each hook keeps the one set before it and runs that one first, so several wirings stack on one
  // hook.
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

// The flag is cleared first, so depth tasks already posted skip the bridge while it unregisters.
ChartWiring::~ChartWiring() {
  *m_alive = false;
  m_bridge->unregisterHandlers();
}

}  // namespace velmora::shell
