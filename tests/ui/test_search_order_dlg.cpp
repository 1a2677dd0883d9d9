// The order-history dialog over a real order database: the menu opens it,
// "查询" fills the list newest first and sets the status texts.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "client/store/order_databases.h"
#include "gui/controls/menu_bar.h"
#include "gui/windows/main_window.h"
#include "gui/windows/search_order_dlg.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;

namespace {

// Key both tests use to open their order databases.
const std::string kKey = "0123456789abcdef0123456789abcdef";

// Builds one order row that varies only by order id, time and status. The fields are positional:
// oid is fifth, status seventh and time tenth, and the second field is c followed by oid.
store::UserOrderRow order(std::string oid, std::string ot, std::string st) {
  return {"1001", "c" + oid,     "2",    "1.00", std::move(oid), "121", std::move(st), "限价",
          "买",   std::move(ot), "CLN6", "2",    "60.5"};
}

// Three orders over two days, with 7002 in status C. ASSERT in a void helper returns only from the
// helper, not from the test.
void fill(store::CDBOrder& orders) {
  ASSERT_TRUE(
      orders.InsertAll({order("7001", "2025-01-02 09:15:00", "已成交"), order("7002", "2025-01-02 14:30:05", "C"),
                        order("7003", "2025-01-03 10:00:00", "已成交")}));
}

// Returns an empty string for a cell the table never filled, so a short list fails a comparison
// instead of crashing.
QString cell(QTableWidget* list, int row, int column) {
  auto* item = list->item(row, column);
  return item ? item->text() : QString();
}

}  // namespace

// Querying 2 January must return two of the three orders, newest first: 14:30:05 (7002) before
// 09:15:00 (7001).
TEST(SearchOrderDialog, QueryFillsTheListNewestFirstWithTheStatusTexts) {
  velmora::testing::TempDir dir;
  store::CDBOrder orders(dir.file("DO"), kKey);
  fill(orders);
  ui::CSearchOrderDlg dialog(&orders);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("历史订单查询"));
  ASSERT_EQ(dialog.list()->columnCount(), 13);
  EXPECT_EQ(dialog.list()->horizontalHeaderItem(0)->text(), QStringLiteral("委托时间"));
  EXPECT_EQ(dialog.list()->horizontalHeaderItem(12)->text(), QStringLiteral("提交单号"));
  dialog.firstDay()->setDate(QDate(2025, 1, 2));
  dialog.lastDay()->setDate(QDate(2025, 1, 2));
  dialog.show();
  QTest::mouseClick(dialog.queryButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.statusText()->text(), QStringLiteral("查询完成"));
  ASSERT_EQ(dialog.list()->rowCount(), 2);
  EXPECT_EQ(cell(dialog.list(), 0, 0), QStringLiteral("2025-01-02 14:30:05"));
  // The stored status C of 7002 is shown as 已取消.
  EXPECT_EQ(cell(dialog.list(), 0, 8), QStringLiteral("已取消"));
  EXPECT_EQ(cell(dialog.list(), 1, 11), QStringLiteral("7001"));
  // Prices are drawn to the contract's decimals (CL: 2), the fee to 2.
  EXPECT_EQ(cell(dialog.list(), 1, 10), QStringLiteral("60.50"));
  EXPECT_EQ(cell(dialog.list(), 1, 5), QStringLiteral("60.50"));
  EXPECT_EQ(cell(dialog.list(), 1, 9), QStringLiteral("1.00"));

  // No orders on those days: an empty list, and still "查询完成".
  dialog.firstDay()->setDate(QDate(2024, 1, 1));
  dialog.lastDay()->setDate(QDate(2024, 1, 31));
  QTest::mouseClick(dialog.queryButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.list()->rowCount(), 0);
  EXPECT_EQ(dialog.statusText()->text(), QStringLiteral("查询完成"));
}

// Finds 报表 > 历史订单查询 in a menu bar built over the opened databases and triggers it. The dialog runs
// modally, so the zero-delay timer fires inside its loop and drives it.
TEST(SearchOrderDialog, TheReportsMenuOpensItOverTheAccountsDatabase) {
  velmora::testing::TempDir dir;
  store::OrderDatabases databases;
  ASSERT_TRUE(databases.open(dir.path(), kKey));
  fill(*databases.orders());
  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  ui::MainWindow window(hub);
  window.setOrderDatabases(&databases);
  window.createMenuBar();
  QAction* action = nullptr;
  for (QAction* menu : window.menuBarWidget()->actions()) {
    if (menu->text() != QStringLiteral("报表")) continue;
    for (QAction* item : menu->menu()->actions()) {
      if (item->text() == QStringLiteral("历史订单查询")) action = item;
    }
  }
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());

  ui::CSearchOrderDlg* opened = nullptr;
  QTimer::singleShot(0, [&] {
    // Polls until the dialog is the active modal widget, then queries all three days, optionally
    // saves a screenshot and accepts it so trigger returns.
    velmora::testing::processUntil([&] {
      opened = qobject_cast<ui::CSearchOrderDlg*>(QApplication::activeModalWidget());
      return opened != nullptr;
    });
    // If no dialog appeared, opened stays null and the assertion after trigger fails.
    if (!opened) return;
    opened->firstDay()->setDate(QDate(2025, 1, 1));
    opened->lastDay()->setDate(QDate(2025, 1, 3));
    QTest::mouseClick(opened->queryButton(), Qt::LeftButton);
    QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
      QDir().mkpath(folder);
      velmora::testing::processUntil([] { return false; }, 200);
      opened->grab().save(folder + "/order_history.png");
    }
    opened->accept();
  });
  action->trigger();
  ASSERT_NE(opened, nullptr);
  // Closes the hub before the window, hub and dispatcher are destroyed.
  hub.close();
}
