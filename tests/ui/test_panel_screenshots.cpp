// Writes the trading panel screenshots of docs/screenshots when
// VELMORA_SCREENSHOT_DIR names a folder; skipped otherwise. The rows are
// what the desk sends after a demo login with a few orders.
#include <gtest/gtest.h>

#include <QDir>
#include <QTabWidget>

#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/pane_status_bar.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/ui/recording_panel_host.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using desk::ListOp;

namespace {

// Feeds the panel through its ITradePanel calls in this order: status, contract info, list
// buttons, the three lists, funds text, history text and a history line.
void fill(desk::ITradePanel& panel) {
  desk::PanelStatusRecord status;
  status.colour1 = 16769482;
  status.text1 = "demo";
  status.text2 = "可用金额:987654.32 美元";
  status.text3 = "美股T+0次数:不限次数";
  panel.status(status);

  desk::PanelContractInfo info;
  info.name = "白银";
  info.lotText = "1";
  info.lot = 1;
  info.last = "18.505";
  info.bid = "18.500";
  info.ask = "18.510";
  info.precision = 3;
  info.tickText = "0.005";
  panel.contractInfo(info);

  // Comma-separated order rows, with the order number in the last field.
  const char* orders[] = {
      "20261217 10:31:05,白银,SI,限价,买,18.450,2,0,已提交,---,---,100012",
      "20261217 10:30:41,黄金,GC,市价,卖,0.0,1,1,已成交,2.50,2034.6,100011",
      "20261217 10:29:12,原油,CL,限价,买,70.12,3,3,已成交,3.60,70.12,100010",
      "20261217 10:20:55,白银,SI,条件止损价,卖,18.200,1,0,已取消,---,---,100009",
      "20261217 10:12:30,苹果,AAPL,限价,买,189.50,100,100,已成交,1.00,189.50,100008",
      "20261217 09:58:02,欧元/美元,EURUSD,市价,卖,0.00000,10000,10000,已成交,2.00,1.08712,100007",
  };
  // Two list buttons go in before the orders themselves.
  panel.listButton({"全部", 1, 1});
  panel.listButton({"可撤", 1, 0});
  std::string all;
  // Orders get empty rows inserted one by one, and then a single SetAll carries all rows.
  // Positions and executions instead set each row right after inserting it.
  for (std::size_t i = 0; i < std::size(orders); ++i) {
    panel.orderList({ListOp::Insert, static_cast<int>(i), 0, {}});
    // A newline goes before every row but the first, so the joined text has no leading or trailing
    // newline.
    all += (i ? "\n" : "") + std::string(orders[i]);
  }
  panel.orderList({ListOp::SetAll, 0, 0, all});

  const char* positions[] = {"黄金,GC,卖,1,2034.60,-12.0,美元", "原油,CL,买,3,70.120,264.00,美元",
                             "苹果(平仓中),AAPL,买,100,189.500,125.00,美元"};
  for (int i = 0; i < 3; ++i) {
    panel.positionList({ListOp::Insert, i, 0, {}});
    panel.positionList({ListOp::SetRow, i, 0, positions[i]});
  }
  const char* executions[] = {
      "20261217 10:30:41,黄金,GC,卖,2034.6,1,100011", "20261217 10:29:12,原油,CL,买,70.12,2,100010",
      "20261217 10:29:13,原油,CL,买,70.12,1,100010", "20261217 10:12:30,苹果,AAPL,买,189.50,100,100008"};
  for (int i = 0; i < 4; ++i) {
    panel.executionList({ListOp::Insert, i, 0, {}});
    panel.executionList({ListOp::SetRow, i, 0, executions[i]});
  }
  // Labels are left-aligned and padded to 25 bytes, values right-aligned in 12, with a blank line
  // after the first pair; snprintf truncates anything beyond 1024 bytes.
  char funds[1024];
  std::snprintf(funds, sizeof funds, "%-25s%12s\n\n%-25s%12s\n%-25s%12s\n%-25s%12s\n%-25s%12s\n%-25s%12s\n%-25s%12s\n",
                "币种:", "美元", "净清算价值:", "1000000.00", "当前初始保证金:", "12345.68",
                "当前维持保证金:", "10000.00", "当前可用资金:", "987654.32", "当前剩余流动性资金:", "990000.00",
                "美股T+0次数:", "不限次数");
  panel.fundsView({0, funds, ""});
  panel.historyView({0,
                     "合约         委托号       买卖       委托价格     平均价格     委手     成手    状态\n"
                     "SI           100012       买           18.450        0.000        2        0    已提交\n"
                     "GC           100011       卖         2034.600     2034.600        1        1    已成交",
                     ""});
  panel.historyLine({"", 0xff0000});
}

TEST(Screenshots, TradingPanelTabsDockedUnderTheBoard) {
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  // Skipped unless the variable is set, so ordinary runs write nothing.
  if (folder.isEmpty()) GTEST_SKIP() << "set VELMORA_SCREENSHOT_DIR to write the screenshots";
  // Creates the folder and any missing parents.
  QDir().mkpath(folder);

  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  velmora::testing::RecordingPanelHost host;
  ui::MainWindow window(hub);
  // No shell dialog exists here, so the menu bar, a six-pane status bar and the trade dialog are
  // created by hand.
  window.createMenuBar();
  window.createStatusBar(6);
  ui::CTradeDlg& dlg = window.createTradeDlg(&host);
  window.resize(1280, 800);
  // Places the split 380 pixels above the bottom of the client area, giving the docked panel that
  // height.
  window.layoutAreas(window.clientHeight() - 380);
  window.show();
  fill(dlg.panel());
  QTabWidget& tabs = dlg.panelWidget().tabs();
  // One file name per tab, in tab order; the loop reads names[i] for each tab, so the panel must
  // have no more than six tabs.
  const char* names[] = {"orders", "positions", "executions", "funds", "history", "password"};
  for (int i = 0; i < tabs.count(); ++i) {
    tabs.setCurrentIndex(i);
    // Pumps events so the newly selected tab paints before grab().
    velmora::testing::processUntil([] { return false; }, 100);
    ASSERT_TRUE(dlg.grab().save(folder + "/trading_panel_" + names[i] + ".png"));
  }
  // Returns to the first tab before the whole-window shot.
  tabs.setCurrentIndex(0);
  velmora::testing::processUntil([] { return false; }, 100);
  ASSERT_TRUE(window.grab().save(folder + "/main_window_trading_panel.png"));
}

}  // namespace
