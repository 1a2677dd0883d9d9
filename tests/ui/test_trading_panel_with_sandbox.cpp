// The windowed desk end to end: the login window, the connections, the desk
// and the real trading panel in its host against the sandbox. A market order
// typed into the ticket fills, its position shows, the funds query answers.
// With VELMORA_SCREENSHOT_DIR it also writes the desk's screenshots (without
// the board, which this test does not build).
#include <gtest/gtest.h>

#if __has_include("sandbox/sandbox.h")

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/password_page.h"
#include "gui/components/trading_panel/query_pages.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/caption_button.h"
#include "gui/windows/trade_dlg.h"
#include "tests/ui/logged_in_desk.h"

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::processUntil;

namespace {

void shoot(QWidget& window, const char* name) {
  velmora::testing::saveScreenshot(window, name, 150);
}

void showTab(components::TradingPanel& panel, const QString& title) {
  QTabWidget& tabs = panel.tabs();
  for (int i = 0; i < tabs.count(); ++i) {
    if (tabs.tabText(i) == title) tabs.setCurrentIndex(i);
  }
}

TEST(TradingPanelWithSandbox, MarketOrderFillsAndThePositionAndFundsShow) {
  velmora::testing::LoggedInDesk client;
  ASSERT_NO_FATAL_FAILURE(client.logIn(false, {1280, 800}));
  market::ContractStore& store = client.store;
  ui::MainWindow& window = client.window;
  shell::CKavendoDlg& dlg = *client.dlg;
  shell::DeskAssembly* desk = client.desk;
  velmora::testing::MessageBoxAnswerer& boxes = *client.boxes;
  ui::CTradeDlg* trade = window.tradeDlg();
  ASSERT_NE(trade, nullptr);
  components::TradingPanel& panel = trade->panelWidget();
  EXPECT_EQ(trade->state(), ui::CTradeDlg::Docked);
  EXPECT_EQ(trade->geometry(), window.lowerArea()->geometry());
  // A simulated account: the password page says at once why it cannot be used.
  EXPECT_TRUE(panel.passwordPage().unavailableReason().contains(QStringLiteral("模拟")));
  EXPECT_FALSE(panel.findChild<QLineEdit*>("newPassword")->isEnabled());

  // The start-up load ends with the account figures on the strip.
  ASSERT_TRUE(processUntil([&] { return panel.statusStrip().text(1).startsWith(QStringLiteral("可用金额:")); }))
      << panel.statusStrip().text(0).toStdString();

  // The start-up load of the orders ends before the desk takes a ticket.
  ASSERT_TRUE(processUntil([&] { return dlg.deskBusyState().isIdle(false); }));
  // A contract picked on the board, a market buy of 2.
  ASSERT_TRUE(processUntil([&] { return store.findContract("CLN6").has_value(); }));
  desk->onBoardSelection("CLN6");
  ASSERT_TRUE(processUntil([&] { return !panel.findChild<QLabel*>("contractName")->text().isEmpty(); }));
  panel.findChild<QComboBox*>("priceType")->setCurrentIndex(0);
  auto* quantity = panel.findChild<QSpinBox*>("quantity");
  quantity->selectAll();
  QTest::keyClicks(quantity, "2");
  QTest::mouseClick(panel.findChild<QPushButton*>("orderButton"), Qt::LeftButton);
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();

  const components::PanelListModel& orders = panel.ordersPage().model();
  ASSERT_TRUE(processUntil([&] {
    return orders.rowCount() == 1 && orders.rowText(0).contains(QStringLiteral("已成交"));
  })) << orders.rowText(0).toStdString();
  EXPECT_TRUE(orders.rowText(0).contains(QStringLiteral(",CLN6,市价,买,")));
  shoot(window, "desk_order_placed.png");

  // The desk refuses a command while the last one still runs (a slow
  // machine may still be loading after the fill): each waits for idle.
  auto idle = [&] { return dlg.deskBusyState().isIdle(false); };
  ASSERT_TRUE(processUntil(idle));
  showTab(panel, components::TradingPanel::kPositionsTab);
  QTest::mouseClick(panel.positionsPage().button(QStringLiteral("持仓")), Qt::LeftButton);
  const components::PanelListModel& positions = panel.positionsPage().model();
  ASSERT_TRUE(processUntil([&] {
    return positions.rowCount() == 1 && positions.rowText(0).contains(QStringLiteral(",CLN6,买,2,"));
  })) << positions.rowText(0).toStdString();
  shoot(window, "desk_position.png");

  ASSERT_TRUE(processUntil(idle));
  showTab(panel, components::TradingPanel::kFundsTab);
  panel.findChild<QPushButton*>("fundsQueryButton")->click();
  ASSERT_TRUE(processUntil([&] { return panel.fundsPage().report().text().contains(QStringLiteral("当前可用资金:")); }))
      << boxes.texts.join(" | ").toStdString();
  shoot(window, "desk_funds.png");

  // Floating and docked again through the panel's own button.
  QTest::mouseClick(panel.statusStrip().floatButton(), Qt::LeftButton);
  EXPECT_EQ(trade->state(), ui::CTradeDlg::Floating);
  EXPECT_TRUE(trade->isWindow());
  QTest::mouseClick(panel.statusStrip().floatButton(), Qt::LeftButton);
  EXPECT_EQ(trade->state(), ui::CTradeDlg::Docked);
  QTest::mouseClick(panel.statusStrip().hideButton(), Qt::LeftButton);
  EXPECT_EQ(trade->state(), ui::CTradeDlg::Hidden);
  window.captionTab(0)->click();
  EXPECT_EQ(trade->state(), ui::CTradeDlg::Docked);
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();

  dlg.shutdown();
  window.setEvents(nullptr);
  client.hub.close();
}

}  // namespace

#endif
