#pragma once

#include <memory>

#include "client/gateway/connection/connection_service.h"
#include "client/market/chart_bridge.h"
#include "client/market/kline_soap/kline_service_client.h"
#include "client/market/store_handlers.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// The charts of the main window: the K-line service client and the chart
// bridge over the given views, plugged into the window's start-up (K-line
// endpoints by trading mode), the store's quote and depth feed, the depth
// connections (1029, 1030) and the shutdown thread. Both programs make one
// after wireConnections and wireStore; it must outlive the dialog's run.
// GUI thread.
class ChartWiring {
 public:
  ChartWiring(CKavendoDlg& dialog, gateway::ConnectionService& service, market::StoreHandlers& storeHandlers,
              market::ContractStore& store, market::IChartViews& views);
  ~ChartWiring();
  ChartWiring(const ChartWiring&) = delete;
  ChartWiring& operator=(const ChartWiring&) = delete;

  market::ChartBridge& bridge() { return *m_bridge; }
  market::KLineServiceClient& kLineService() { return m_kLine; }

 private:
  market::KLineServiceClient m_kLine;
  std::unique_ptr<market::ChartBridge> m_bridge;
};

}  // namespace velmora::shell
