// The replenishment console's window and the strategy editor with real
// widgets and clicks, over the console's core.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "client/replenish/replenish_console.h"
#include "gui/controls/theme.h"
#include "gui/windows/admin_dlg.h"
#include "gui/windows/edit_strategy.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using velmora::testing::MessageBoxAnswerer;

namespace {

QString cell(QTableWidget* list, int row, int column) {
  auto* item = list->item(row, column);
  // An absent item gives an empty string, so a comparison fails instead of crashing.
  return item ? item->text() : QString();
}

}  // namespace

TEST(EditStrategyDialog, AddsWithDefaultsChecksFieldsAndAsksBeforeLeavingUnsaved) {
  // No strategies yet and four board names; only two rows reach the type list.
  ui::CEditStrategy dialog({}, {"原油", "黄金", "A股", "我的板块"});
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("编辑策略"));
  ASSERT_EQ(dialog.typeList()->rowCount(), 2);
  EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("策略1"));
  EXPECT_FALSE(dialog.pointsEdit()->isEnabled());
  dialog.priceTypeSelector()->setCurrentIndex(1);
  EXPECT_TRUE(dialog.pointsEdit()->isEnabled());
  dialog.pointsEdit()->clear();
  {
    MessageBoxAnswerer boxes({});
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    dialog.typeList()->item(1, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    // The empty points field is reported on both clicks, with no type checked and with type row 1
    // checked, and nothing is added.
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("点数不能为空！"), QStringLiteral("点数不能为空！")}));
  }
  // Of "4x" only "4" lands, as column 4 then shows.
  QTest::keyClicks(dialog.pointsEdit(), QStringLiteral("4x"));  // digits only
  QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
  ASSERT_EQ(dialog.strategyList()->rowCount(), 1);
  EXPECT_EQ(cell(dialog.strategyList(), 0, 3), QStringLiteral("限价"));
  EXPECT_EQ(cell(dialog.strategyList(), 0, 4), QStringLiteral("4"));
  EXPECT_EQ(cell(dialog.strategyList(), 0, 5), QStringLiteral("黄金"));
  // After an add, the default name moves on to the next number.
  EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("策略2"));

  // Selecting loads the strategy back into the fields.
  dialog.strategyList()->selectRow(0);
  EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("策略1"));
  EXPECT_EQ(dialog.typeList()->item(1, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.typeList()->item(0, 0)->checkState(), Qt::Unchecked);

  {
    MessageBoxAnswerer boxes({QMessageBox::No});
    QTest::mouseClick(dialog.exitButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("策略未保存，是否退出编辑？")});
    // Answering No keeps the editor open with its work.
    EXPECT_TRUE(dialog.isVisible());
  }
  QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(dialog.strategies().size(), 1u);
  // Besides the entered fields, the saved row carries id 0 and the editor's defaults.
  EXPECT_EQ(dialog.strategies()[0], (store::StrategyRow{0, "策略1", "1", "同向", "限价", "4", {"黄金"}}));
}

TEST(AdminDialog, ShowsCustomersAppliesStrategiesRunsAndListsOrders) {
  ui::CAdminDlg window(nullptr, [] { return std::vector<std::string>{"黄金"}; });
  // The window is the only real dependency; the fifth is a callback that returns false.
  replenish::ReplenishConsole console({window, nullptr, nullptr, nullptr, [] { return false; }, {}});
  window.setConsole(&console);
  console.init();
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmora补单系统"));
  EXPECT_EQ(window.minimumSize(), QSize(630, 420));
  EXPECT_EQ(window.tabs()->widget(0), window.orderList());
  EXPECT_EQ(window.orderList()->columnCount(), 13);
  EXPECT_EQ(window.strategySelector()->itemText(0), QStringLiteral("无策略"));

  {
    MessageBoxAnswerer boxes({});
    QTest::mouseClick(window.refreshButton(), Qt::LeftButton);
    QTest::mouseClick(window.applyButton(), Qt::LeftButton);
    // Each refused click shows one box, and the answerer records them in click order.
    EXPECT_EQ(boxes.texts,
              (QStringList{QStringLiteral("查询服务器已断开！不能进行查询操作！"), QStringLiteral("请选择用户！")}));
  }
  // Bracketed name#alias pairs: two pairs give two rows, and row 1 column 1 holds the alias of the
  // second pair.
  console.onCustomerList("[李四#小李][王五#老王]");
  ASSERT_EQ(window.customerList()->rowCount(), 2);
  EXPECT_EQ(cell(window.customerList(), 1, 1), QStringLiteral("老王"));
  console.takeStrategies({{0, "跟单", "1", "同向", "市价", "", {"黄金"}}});
  window.customerList()->item(1, 0)->setCheckState(Qt::Checked);
  // Index 0 is the no-strategy entry, so index 1 is the strategy just taken.
  window.strategySelector()->setCurrentIndex(1);
  QTest::mouseClick(window.applyButton(), Qt::LeftButton);
  EXPECT_EQ(cell(window.customerList(), 1, 2), QStringLiteral("跟单"));
  // Applying changes column 2 of the checked row only and leaves its check set.
  EXPECT_EQ(cell(window.customerList(), 0, 2), QStringLiteral("无策略"));
  EXPECT_EQ(window.customerList()->item(1, 0)->checkState(), Qt::Checked);

  QTest::mouseClick(window.runButton(), Qt::LeftButton);
  EXPECT_EQ(window.runLabel()->text(), QStringLiteral("正在运行"));
  EXPECT_EQ(window.runButton()->text(), QStringLiteral("停止运行"));
  EXPECT_FALSE(window.manageButton()->isEnabled());
  // While running, manage and apply are disabled so the strategy setup cannot change.
  EXPECT_FALSE(window.applyButton()->isEnabled());

  console.onCustomerOrder(
      {"王五", "9", "0", "", "1", "0", "Submitted", "LMT", "BUY", "2026-12-17 10:00:00", "GCQ6", "2", "1300.5"});
  ASSERT_EQ(window.orderList()->rowCount(), 1);
  EXPECT_EQ(cell(window.orderList(), 0, 4), QStringLiteral("买"));
  EXPECT_EQ(window.orderList()->item(0, 4)->foreground().color(), ui::theme::kRise);
  EXPECT_EQ(window.orderList()->item(0, 8)->foreground().color(), ui::theme::kFall);
  // Column 4 is drawn in the rise colour, column 8 in the fall colour, and column 9 shows a
  // placeholder.
  EXPECT_EQ(cell(window.orderList(), 0, 9), QStringLiteral("---"));

  auto* panel = new QWidget;
  window.addPanel(panel, QStringLiteral("复制记录"));
  // The order list stays tab 0, so the added panel becomes tab 1.
  EXPECT_EQ(window.tabs()->tabText(1), QStringLiteral("复制记录"));

  window.close();
  EXPECT_FALSE(window.isVisible());
}

TEST(AdminDialog, ManageOpensTheEditorEachTimeAndTakesTheSavedList) {
  ui::CAdminDlg window(nullptr, [] { return std::vector<std::string>{"黄金"}; });
  replenish::ReplenishConsole console({window, nullptr, nullptr, nullptr, {}, {}});
  window.setConsole(&console);
  console.init();
  window.show();
  for (int round = 0; round < 2; ++round) {
    bool opened = false;
    // The manage click opens the editor modally and does not return until it closes. This timer,
    // queued before the click, acts inside that modal loop on the active editor.
    QTimer::singleShot(50, [&] {
      auto* editor = qobject_cast<ui::CEditStrategy*>(QApplication::activeModalWidget());
      opened = editor != nullptr;
      if (!editor) return;
      editor->typeList()->item(0, 0)->setCheckState(Qt::Checked);
      QTest::mouseClick(editor->addButton(), Qt::LeftButton);
      QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    });
    QTest::mouseClick(window.manageButton(), Qt::LeftButton);
    // opened stays false if no editor was the active modal widget 50 ms after the click.
    EXPECT_TRUE(opened) << round;
  }
  ASSERT_EQ(console.strategies().size(), 2u);
  // The second editor starts from the saved list, so its default name continues the numbering, and
  // the selector lists it after the first.
  EXPECT_EQ(window.strategySelector()->itemText(2), QStringLiteral("策略2"));
}
