#pragma once

#include <memory>

#include "client/gateway/connection/connection_service.h"
#include "client/market/chart_bridge.h"
#include "client/market/kline_soap/kline_service_client.h"
#include "client/market/quote_service_client.h"
#include "client/market/store_handlers.h"
#include "client/market/trading_calendar_client.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// The charts of the main window: the K-line service client and the chart
// bridge over the given views, plugged into the window's start-up (K-line
// endpoints by trading mode), the store's quote and depth feed, the depth
// connections (1029, 1030) and the shutdown thread. Both programs make one
// after wireConnections and wireStore; it must outlive the dialog's run.
// With the A-share quote services, their bars (on the chart worker) and the
// five levels of their quotes reach the charts; with the calendar, the
// time-share day and the earlier bars follow the trading days.
// Both must outlive it; the sinks are set before the login. GUI thread.
struct ChartServices {
  market::QuoteServiceClient* quotes = nullptr;
  const market::TradingCalendarClient* calendar = nullptr;
};

class ChartWiring {
 public:
  using Services = ChartServices;
  ChartWiring(CKavendoDlg& dialog, gateway::ConnectionService& service, market::StoreHandlers& storeHandlers,
              market::ContractStore& store, market::IChartViews& views, Services services = {});
  ~ChartWiring();
  ChartWiring(const ChartWiring&) = delete;
  ChartWiring& operator=(const ChartWiring&) = delete;

  market::ChartBridge& bridge() { return *m_bridge; }
  market::KLineServiceClient& kLineService() { return m_kLine; }

 private:
  market::KLineServiceClient m_kLine;
  std::unique_ptr<market::ChartBridge> m_bridge;
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace velmora::shell
