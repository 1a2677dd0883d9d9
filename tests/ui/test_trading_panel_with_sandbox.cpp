// The windowed desk end to end: the login window, the connections, the desk
// and the real trading panel in its host against the sandbox. A market order
// typed into the ticket fills, its position shows, the funds query answers.
// With VELMORA_SCREENSHOT_DIR it also writes the desk's screenshots (without
// the board, which this test does not build).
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
#include <filesystem>
#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/deploy/speed_test.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/gateway/connection/connection_service.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/market/contract_store.h"
#include "client/market/store_handlers.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/desk_assembly.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/store_wiring.h"
#include "gui/components/login/login_dialog.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/password_page.h"
#include "gui/components/trading_panel/query_pages.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/caption_button.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"
#include "gui/windows/trade_panel_binding.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "sandbox/sandbox.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::processUntil;

namespace {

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
  processUntil([] { return false; }, 150);
  EXPECT_TRUE(window.grab().save(folder + "/" + name));
}

void showTab(components::TradingPanel& panel, const QString& title) {
  QTabWidget& tabs = panel.tabs();
  for (int i = 0; i < tabs.count(); ++i) {
    if (tabs.tabText(i) == title) tabs.setCurrentIndex(i);
  }
}

TEST(TradingPanelWithSandbox, MarketOrderFillsAndThePositionAndFundsShow) {
  sandbox::Options options;
  options.gatewayPort = 0;
  options.adminPort = 0;
  options.basePort = 0;
  options.simIntervalMs = 0;
  sandbox::Sandbox brokerage;
  std::string error;
  ASSERT_TRUE(brokerage.start(options, &error)) << error;

  velmora::testing::TempDir dir;
  for (const char* d : {"bin", "test", "usr"}) std::filesystem::create_directories(dir.path() + "/" + d);
  dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex +
                                  "\n[testnet]\ntrue_needtest=0\nanalog_needtest=0\n");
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
  window.resize(1280, 800);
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

  showTab(panel, components::TradingPanel::kPositionsTab);
  QTest::mouseClick(panel.positionsPage().button(QStringLiteral("持仓")), Qt::LeftButton);
  const components::PanelListModel& positions = panel.positionsPage().model();
  ASSERT_TRUE(processUntil([&] {
    return positions.rowCount() == 1 && positions.rowText(0).contains(QStringLiteral(",CLN6,买,2,"));
  })) << positions.rowText(0).toStdString();
  shoot(window, "desk_position.png");

  showTab(panel, components::TradingPanel::kFundsTab);
  panel.findChild<QPushButton*>("fundsQueryButton")->click();
  ASSERT_TRUE(
      processUntil([&] { return panel.fundsPage().report().text().contains(QStringLiteral("当前可用资金:")); }));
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
  hub.close();
}

}  // namespace

#endif
