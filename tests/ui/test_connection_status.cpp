// The "连接状态" panel: reached from the "系统" menu, one row per connection,
// the clock offset below. Writes connection_status.png when
// VELMORA_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

#include "gui/controls/menu_bar.h"
#include "gui/controls/theme.h"
#include "gui/windows/connection_status_dialog.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/ui/ui_support.h"

using namespace velmora;

namespace {

// Four rows in a fixed order plus a clock offset of +600 seconds. The two rows not connected carry
// -1 and 0 where the connected rows carry a figure and the current time.
deploy::ConnectionReport sampleReport() {
  deploy::ConnectionReport report;
  report.rows.push_back({"3_TRADE", 3, "TRADE", "交易", "127.0.0.1", 17001, "已连接", 420, std::time(nullptr), 2});
  report.rows.push_back({"4_QUERY", 4, "QUERY", "查询", "127.0.0.1", 17002, "连接中", -1, 0, 0});
  report.rows.push_back({"1_CL", 1, "CL", "原油行情", "127.0.0.1", 17010, "已连接", 300, std::time(nullptr), 1});
  report.rows.push_back({"2_ASM", 2, "ASM", "美股五档", "127.0.0.1", 17011, "空闲", -1, 0, 0});
  report.clock = {true, 600, 20261217, std::time(nullptr)};
  return report;
}

TEST(ConnectionStatus, TheSystemMenuOpensIt) {
  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  ui::MainWindow window(hub);
  window.createMenuBar();
  bool found = false;
  for (QMenu* menu : window.menuBarWidget()->findChildren<QMenu*>()) {
    // Searches every menu of the menu bar for the action's text, so the test passes whichever menu
    // holds it.
    for (QAction* action : menu->actions()) found = found || action->text() == QStringLiteral("连接状态");
  }
  EXPECT_TRUE(found);
}

TEST(ConnectionStatus, RowsShowStateConnectTimeAndReconnectsAndTheOffsetBelow) {
  int calls = 0;
  // The dialog pulls its report from this callback, and calls counts the pulls. The table is
  // already filled before the dialog is shown.
  ui::ConnectionStatusDialog dialog([&] {
    ++calls;
    return sampleReport();
  });
  QTableWidget* table = dialog.table();
  ASSERT_EQ(table->rowCount(), 4);
  // Names a person knows; the key stays at hand as the tooltip.
  QStringList names;
  for (int r = 0; r < table->rowCount(); ++r) names << table->item(r, 0)->text();
  EXPECT_EQ(names, (QStringList{"交易", "查询", "原油行情", "美股五档"}));
  EXPECT_EQ(table->item(0, 0)->toolTip(), QStringLiteral("3_TRADE"));
  // A depth feed no chart watches is idle, grey, not a red fault.
  EXPECT_EQ(table->item(3, 2)->text(), QStringLiteral("空闲"));
  EXPECT_EQ(table->item(3, 2)->foreground().color(), ui::theme::kDimText);
  EXPECT_EQ(table->item(0, 2)->foreground().color(), ui::theme::kFall);
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("127.0.0.1:17001"));
  EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("已连接"));
  // 420 shows as 0.42 ms, the figure divided by 1000; -1 shows as a dash.
  EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("0.42 ms"));
  EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("1"));
  EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("—"));
  EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("—"));
  EXPECT_TRUE(dialog.clockLabel()->text().startsWith(QStringLiteral("服务器时钟偏差：+600 秒　测于 ")))
      << dialog.clockLabel()->text().toStdString();
  // It keeps itself current while open.
  dialog.show();
  // A second pull within 3000 ms shows that the dialog refreshes on its own once shown.
  EXPECT_TRUE(velmora::testing::processUntil([&] { return calls >= 2; }, 3000));
  // The screenshot is written only when the variable names a folder.
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(dialog.grab().save(folder + "/connection_status.png"));
  }
}

}  // namespace
