// The "连接状态" panel: reached from the "系统" menu, one row per connection,
// the clock offset below. Writes connection_status.png when
// VELMORA_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

#include "gui/controls/menu_bar.h"
#include "gui/windows/connection_status_dialog.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/ui/ui_support.h"

using namespace velmora;

namespace {

deploy::ConnectionReport sampleReport() {
  deploy::ConnectionReport report;
  report.rows.push_back({"3_TRADE", "TRADE", "127.0.0.1", 17001, "已连接", 420, std::time(nullptr), 2});
  report.rows.push_back({"4_QUERY", "QUERY", "127.0.0.1", 17002, "连接中", -1, 0, 0});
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
    for (QAction* action : menu->actions()) found = found || action->text() == QStringLiteral("连接状态");
  }
  EXPECT_TRUE(found);
}

TEST(ConnectionStatus, RowsShowStateConnectTimeAndReconnectsAndTheOffsetBelow) {
  int calls = 0;
  ui::ConnectionStatusDialog dialog([&] {
    ++calls;
    return sampleReport();
  });
  QTableWidget* table = dialog.table();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("3_TRADE"));
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("127.0.0.1:17001"));
  EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("已连接"));
  EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("0.42 ms"));
  EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("1"));
  EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("—"));
  EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("—"));
  EXPECT_TRUE(dialog.clockLabel()->text().startsWith(QStringLiteral("服务器时钟偏差：+600 秒　测于 ")))
      << dialog.clockLabel()->text().toStdString();
  // It keeps itself current while open.
  dialog.show();
  EXPECT_TRUE(velmora::testing::processUntil([&] { return calls >= 2; }, 3000));
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(dialog.grab().save(folder + "/connection_status.png"));
  }
}

}  // namespace
