// The windowed client's live views against the sandbox (issue 25): the
// position's floating profit follows the price in value and colour, the
// ladder of CLN6 shows the best level and tick rows, the A-share ladder its
// five levels, the time-share the trading day the calendar gives. With
// VELMORA_SCREENSHOT_DIR it writes live_*.png; run under a fixed date
// (faketime) for a weekend time-share.
#include <gtest/gtest.h>

#if __has_include("sandbox/sandbox.h")

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cmath>

#include "gui/components/charts/depth_ladder.h"
#include "gui/components/charts/time_share_chart.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/theme.h"
#include "gui/windows/trade_dlg.h"
#include "tests/ui/logged_in_desk.h"

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::processUntil;

namespace {

void shoot(QWidget& window, const char* name) {
  velmora::testing::saveScreenshot(window, name, 300);
}

bool anyDash(const std::array<std::string, 5>& texts) {
  for (const auto& t : texts) {
    if (t == "---" || t.empty()) return true;
  }
  return false;
}

TEST(LiveViewsWithSandbox, ProfitLadderTicksAShareLevelsAndTheTimeShareDay) {
  velmora::testing::LoggedInDesk client;
  ASSERT_NO_FATAL_FAILURE(client.logIn(true, {1400, 900}));
  sandbox::Sandbox& brokerage = client.brokerage;
  platform::Hub& hub = client.hub;
  market::ContractStore& store = client.store;
  ui::MainWindow& window = client.window;
  shell::CKavendoDlg& dlg = *client.dlg;
  shell::DeskAssembly* desk = client.desk;
  velmora::testing::MessageBoxAnswerer& boxes = *client.boxes;
  market::QuoteServiceClient& quotes = *client.quotes;
  ui::ChartHosts& chartHosts = *client.chartHosts;
  ui::BoardHost& boardHost = *client.boardHost;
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
  // The desk refuses a command while the last one still runs.
  ASSERT_TRUE(processUntil([&] { return dlg.deskBusyState().isIdle(false); }));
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
