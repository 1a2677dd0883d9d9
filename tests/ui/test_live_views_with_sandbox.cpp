// The windowed client's live views against the sandbox (issue 25): the
// position's floating profit follows the price in value and colour, the
// ladder of CLN6 shows the best level and tick rows, the A-share ladder its
// five levels, the time-share the trading day the calendar gives. With
// VELMORA_SCREENSHOT_DIR it writes live_*.png; run under a fixed date
// (faketime) for a weekend time-share.
#include <gtest/gtest.h>

#if __has_include("sandbox/sandbox.h")

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "gui/controls/theme.h"
#include "client/deploy/server_entry.h"
#include "client/deploy/speed_test.h"
#include "client/gateway/connection/connection_service.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/market/contract_store.h"
#include "client/market/quote_service_client.h"
#include "client/market/store_handlers.h"
#include "client/market/trading_calendar_client.h"
#include "client/shell/chart_wiring.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/desk_assembly.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/quote_service_wiring.h"
#include "client/shell/store_wiring.h"
#include "gui/windows/board_host.h"
#include "gui/windows/chart_hosts.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"
#include "gui/windows/trade_panel_binding.h"
#include "gui/components/charts/depth_ladder.h"
#include "gui/components/charts/time_share_chart.h"
#include "gui/components/login/login_dialog.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "sandbox/sandbox.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::processUntil;

namespace {

constexpr const char* kPassphrase = "kfd~toqu~zet";

components::LoginDialog* visibleLoginDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<components::LoginDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

void shoot(QWidget& window, const char* name) {
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  processUntil([] { return false; }, 300);
  EXPECT_TRUE(window.grab().save(folder + "/" + name));
}

bool anyDash(const std::array<std::string, 5>& texts) {
  for (const auto& t : texts) {
    if (t == "---" || t.empty()) return true;
  }
  return false;
}

TEST(LiveViewsWithSandbox, ProfitLadderTicksAShareLevelsAndTheTimeShareDay) {
  sandbox::Options options;
  options.gatewayPort = 0;
  options.adminPort = 0;
  options.basePort = 0;
  options.httpPort = 0;
  options.simIntervalMs = 0;
  options.quoteIntervalMs = 200;
  options.servicePassphrase = kPassphrase;
  sandbox::Sandbox brokerage;
  std::string error;
  ASSERT_TRUE(brokerage.start(options, &error)) << error;

  velmora::testing::TempDir dir;
  for (const char* d : {"bin", "test", "usr", "data"}) std::filesystem::create_directories(dir.path() + "/" + d);
  std::string http = "http://127.0.0.1:" + std::to_string(brokerage.ports().http);
  dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex +
                                  "\nServicePassphrase=" + kPassphrase +
                                  "\nServiceTokenType=velmora\n[testnet]\ntrue_needtest=0\nanalog_needtest=0\n"
                                  "[system]\nKLineSoapUrlAnalog=http://127.0.0.1:" +
                                  std::to_string(brokerage.ports().kline) + "/server.cgi\nAMarketListUrl=" + http +
                                  "/services/sharesListAll\nAmarketRealtimeUrl=" + http +
                                  "/services/sharesTimely\nAmarketHistoryUrl=" + http +
                                  "/services/sharesKData\nCalendarServiceUrl=" + http + "\n");
  shell::EncryptedTextFile container(*platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex));
  container.writeEncryptedText(
      dir.file("bin/ServerList_analog.ini"),
      deploy::formatInstalledList({{"sb", "本地沙盒", "127.0.0.1:" + std::to_string(brokerage.ports().gateway)}}));

  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  gateway::ConnectionStates states;
  market::ContractStore store;
  ui::MainWindow window(hub);
  auto paths = shell::InstallPaths::fromRoot(dir.path());
  auto pingwell = [](const std::string&, const std::string& argument) {
    std::ostringstream err;
    deploy::runSpeedTest(argument, err);
  };
  shell::CKavendoDlg dlg(shell::CKavendoDlg::Deps{hub, window, paths, states, {}, pingwell});
  window.setEvents(&dlg);
  dlg.loginContext().timing.successDelay = 10ms;
  gateway::CLoginProcess process(10ms);
  gateway::LoginThread loginThread(dlg.loginContext(), process);
  dlg.hooks().login = loginThread.handler();
  dlg.hooks().loginAttemptRunning = [&] { return loginThread.running(); };

  shell::DeskAssembly* desk = nullptr;
  gateway::ConnectionService connections({hub, states, dlg.replySlots(), dlg.deskBusyState(), {}, [&desk] {
                                            if (desk) desk->prepareOrderTables();
                                          }});
  shell::wireConnections(dlg, connections);
  market::StoreHandlers storeHandlers(hub, store);
  shell::wireStore(dlg, storeHandlers);
  ui::bindTradePanel(dlg, window, [&desk]() -> desk::TradePanelHost& { return desk->host(); });
  velmora::testing::MessageBoxAnswerer boxes({});
  shell::DeskAssembly assembly(dlg, window, connections.lookup(), states, store, {});
  desk = &assembly;
  shell::AppConfig config(paths.binDir + "Config.ini");
  market::QuoteServiceClient quotes(hub, config);
  market::TradingCalendarClient calendar(config);
  shell::wireQuoteServices(dlg, quotes);
  ui::ChartHosts chartHosts(hub, window.upperArea(), [&window] { return window.buttonBar(); });
  shell::ChartWiring charts(dlg, connections, storeHandlers, store, chartHosts, {&quotes, &calendar});
  ui::BoardHost boardHost(window, dlg, storeHandlers, store);
  // A failed check leaves early: the worker threads blocked in a send to this
  // thread are released before their owners join them.
  struct Release {
    platform::Hub& hub;
    market::QuoteServiceClient& quotes;
    ~Release() {
      hub.close();
      quotes.stopAll();
    }
  } release{hub, quotes};

  bool submitted = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    components::LoginDialog* d = visibleLoginDialog();
    if (d == nullptr || submitted) return;
    auto* login = d->findChild<QPushButton*>("loginButton");
    if (d->findChild<QComboBox*>("serverCombo")->count() == 1 && login->isEnabled()) {
      d->findChild<QLineEdit*>("userEdit")->setText("demo");
      d->findChild<QLineEdit*>("passwordEdit")->setText("demo123");
      QTest::mouseClick(login, Qt::LeftButton);
      submitted = true;
    }
  });
  user.start(10);
  QTimer::singleShot(30000, [] {
    if (auto* d = visibleLoginDialog()) d->reject();  // never hang the suite
  });
  dlg.initBeforeLogin();
  ASSERT_TRUE(dlg.runLogin());
  user.stop();
  loginThread.join();
  dlg.initAfterLogin();
  window.showNormal();
  window.resize(1400, 900);
  ui::CTradeDlg* trade = window.tradeDlg();
  ASSERT_NE(trade, nullptr);
  components::TradingPanel& panel = trade->panelWidget();
  // The start-up load ends with the account figures on the strip, then idle.
  ASSERT_TRUE(processUntil([&] { return panel.statusStrip().text(1).startsWith(QStringLiteral("可用金额:")); }, 15000));
  ASSERT_TRUE(processUntil([&] { return dlg.deskBusyState().isIdle(false); }, 15000));
  ASSERT_TRUE(processUntil([&] { return store.findContract("CLN6").has_value(); }));

  // A long CLN6 position: its floating profit follows the price, red above
  // the cost and green below.
  ASSERT_EQ(brokerage.admin("pause-quotes"), "ok");
  desk->onBoardSelection("CLN6");
  ASSERT_TRUE(processUntil([&] { return !panel.findChild<QLabel*>("contractName")->text().isEmpty(); }));
  panel.findChild<QComboBox*>("priceType")->setCurrentIndex(0);
  auto* quantity = panel.findChild<QSpinBox*>("quantity");
  quantity->selectAll();
  QTest::keyClicks(quantity, "2");
  QTest::mouseClick(panel.findChild<QPushButton*>("orderButton"), Qt::LeftButton);
  for (int i = 0; i < panel.tabs().count(); ++i) {
    if (panel.tabs().tabText(i) == components::TradingPanel::kPositionsTab) panel.tabs().setCurrentIndex(i);
  }
  ASSERT_TRUE(processUntil([&] {
    return panel.ordersPage().model().rowCount() >= 1 &&
           panel.ordersPage().model().rowText(0).contains(QStringLiteral("已成交"));
  })) << panel.ordersPage().model().rowText(0).toStdString()
      << " | " << boxes.texts.join(" | ").toStdString();
  QTest::mouseClick(panel.positionsPage().button(QStringLiteral("持仓")), Qt::LeftButton);
  const components::PanelListModel& positions = panel.positionsPage().model();
  ASSERT_TRUE(processUntil([&] {
    return positions.rowCount() == 1 && positions.rowText(0).contains(QStringLiteral(",CLN6,买,2,"));
  })) << positions.rowText(0).toStdString();
  double cost = positions.rows()[0][4].toDouble();
  auto profitCell = [&] { return positions.data(positions.index(0, 5), Qt::DisplayRole).toString(); };
  auto profitColour = [&] { return positions.data(positions.index(0, 5), Qt::ForegroundRole).value<QColor>(); };

  ASSERT_TRUE(brokerage.admin("price CLN6 " + QString::number(cost + 3, 'f', 2).toStdString()).starts_with("ok"));
  ASSERT_TRUE(processUntil([&] { return profitCell().toDouble() > 0; })) << profitCell().toStdString();
  EXPECT_EQ(profitColour(), ui::theme::kRise);
  shoot(window, "live_profit_up.png");
  ASSERT_TRUE(brokerage.admin("price CLN6 " + QString::number(cost - 3, 'f', 2).toStdString()).starts_with("ok"));
  ASSERT_TRUE(processUntil([&] { return profitCell().toDouble() < 0; })) << profitCell().toStdString();
  EXPECT_EQ(profitColour(), ui::theme::kFall);
  shoot(window, "live_profit_down.png");

  // The CLN6 time-share with its ladder: the best level, tick rows.
  boardHost.board().selectContract("CLN6");
  hub.send(platform::Msg::ShowTimeShare);
  components::DepthLadder* ladder = chartHosts.timeShareHost()->ladder();
  ASSERT_EQ(brokerage.admin("resume-quotes"), "ok");
  EXPECT_TRUE(processUntil([&] { return ladder->sellBuy().askPrices[4] != "---"; }, 10000));
  EXPECT_TRUE(processUntil([&] { return ladder->ticks().size() >= 3; }, 15000));
  EXPECT_EQ(ladder->sellBuy().askPrices[0], "---");
  EXPECT_TRUE(ladder->stockInfo().texts[4].ends_with("%")) << ladder->stockInfo().texts[4];
  shoot(window, "live_ladder_cln6.png");

  // An A-share: the five levels of its HTTP quote on the ladder.
  ASSERT_TRUE(processUntil([&] { return store.findContract("600000").has_value(); }, 15000));
  boardHost.board().selectContract("600000");
  hub.send(platform::Msg::ShowTimeShare);
  hub.send(platform::Msg::RefreshPolledQuotes);
  quotes.setRealtimeCodes({"600000"});
  EXPECT_TRUE(processUntil(
      [&] { return !anyDash(ladder->sellBuy().askPrices) && !anyDash(ladder->sellBuy().bidPrices); }, 15000));
  EXPECT_EQ(ladder->infoMode(), 1);
  auto drawn = [&] {
    const auto* chart = chartHosts.timeShare();
    for (int m = 0; m < chart->sessionMinutes(); ++m) {
      if (!std::isnan(chart->point(m).price)) return true;
    }
    return false;
  };
  EXPECT_TRUE(processUntil(drawn, 15000));
  shoot(window, "live_ashare_ladder_timeshare.png");

  dlg.shutdown();
  window.setEvents(nullptr);
  hub.close();
}

}  // namespace

#endif
