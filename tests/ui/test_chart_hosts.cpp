// The chart bridge driving the real chart hosts over the sandbox's K-line
// service: views, bar loads, the live quote in the last bar.
#include <gtest/gtest.h>

#if __has_include("sandbox/sandbox.h")

#include <QWidget>

#include "client/market/chart_bridge.h"
#include "client/market/kline_soap/kline_service_client.h"
#include "gui/components/charts/candle_chart.h"
#include "gui/components/charts/time_share_chart.h"
#include "gui/windows/chart_hosts.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "sandbox/sandbox.h"
#include "tests/ui/ui_support.h"

using namespace velmora;

namespace {

// A sandbox brokerage is started, and its K-line service port feeds the bridge's bar sources.
TEST(ChartHosts, TheBridgeSwitchesViewsLoadsBarsAndMovesTheLastBar) {
  sandbox::Options options;
  options.gatewayPort = 0;
  options.adminPort = 0;
  options.basePort = 0;
  options.simIntervalMs = 0;
  options.seed = 3;
  options.seeded = true;
  sandbox::Sandbox brokerage;
  std::string error;
  // If the sandbox fails to start, the test stops with the sandbox's error text.
  ASSERT_TRUE(brokerage.start(options, &error)) << error;

  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  market::ContractStore store;
  market::Board gold;
  // A one-contract board is merged into the store so the bridge can find GCQ6 by code.
  gold.name = "黄金";
  gold.map["GCQ6"] = {"GC", "黄金", "COMEX"};
  market::Contract contract{"GCQ6", "黄金2608(主力)", 300, "COMEX", {}};
  contract.quote.code = "GCQ6";
  gold.contracts.push_back(contract);
  store.mergeBoard(gold);

  QWidget upper;
  upper.resize(1000, 500);
  // The hosts live inside upper, which is shown only after the bridge is set up, so the visibility
  // checks reflect the bridge's view switches.
  ui::ChartHosts hosts(hub, &upper, [] { return nullptr; });
  market::KLineServiceClient service("http://127.0.0.1:" + std::to_string(brokerage.ports().kline) + "/server.cgi");
  market::ChartBarSources sources;
  // Each source wraps a service fetch and sets got only when the load state is Loaded. The bridge
  // receives the bars and the flag through these callbacks.
  sources.dayBars = [&](const std::string& key, int first, int last, bool& got) {
    market::KLineLoadState state{};
    auto bars = service.fetchDayBars(key, first, last, "", state);
    got = state == market::KLineLoadState::Loaded;
    return bars;
  };
  sources.minuteBars = [&](int period, const market::KLineRange& range, const std::string& key, bool& got) {
    market::KLineLoadState state{};
    auto bars = service.fetchMinuteBars(period, range, key, state);
    got = state == market::KLineLoadState::Loaded;
    return bars;
  };
  market::ChartBridge bridge(hub, store, hosts, sources, {});
  bridge.registerHandlers();
  upper.show();

  bridge.selectContract("GCQ6");
  hub.send(platform::Msg::KLinePeriodDay);
  EXPECT_TRUE(hosts.kLineHost()->isVisible());
  EXPECT_FALSE(hosts.timeShareHost()->isVisible());
  // Bars arrive through the event loop, so the test processes events until the candle chart holds
  // more than 100 day bars. The day view then reports period 0.
  ASSERT_TRUE(velmora::testing::processUntil([&] { return hosts.candle()->barCount() > 100; }));
  EXPECT_EQ(hosts.candle()->period(), 0);

  // A live quote stamped today starts (or moves) today's bar.
  market::QuoteMessage m;
  m.latest.code = "GCQ6";
  m.latest.last = "1234.5";
  m.latest.volume = "10";
  char today[16];
  std::time_t now = std::time(nullptr);
  // Today's date in local time as YYYYMMDD, the same form as the day bar keys.
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  m.latest.stamp = std::string(today) + " 10:00:00";
  bridge.onQuote(m);
  const market::BarNode* last = hosts.candle()->bar(hosts.candle()->barCount() - 1);
  ASSERT_NE(last, nullptr);
  // The quote's date names the newest bar, and its price is that bar's close.
  EXPECT_EQ(last->key, today);
  EXPECT_EQ(last->close, "1234.5");

  // Enter: on to the time-share view; Escape there changes nothing; Enter
  // again back to the board.
  hub.send(platform::Msg::KeyEnterEscape, 0);
  EXPECT_TRUE(hosts.timeShareHost()->isVisible());
  hub.send(platform::Msg::KeyEnterEscape, 1);
  EXPECT_TRUE(hosts.timeShareHost()->isVisible());
  hub.send(platform::Msg::KeyEnterEscape, 0);
  EXPECT_FALSE(hosts.timeShareHost()->isVisible());
  EXPECT_FALSE(hosts.kLineHost()->isVisible());
  EXPECT_EQ(bridge.view(), market::ChartView::Board);

  // Handlers are removed before the bridge stops and the hub closes.
  bridge.unregisterHandlers();
  bridge.stop();
  hub.close();
}

}  // namespace

#endif
