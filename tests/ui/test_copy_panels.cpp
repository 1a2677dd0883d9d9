// The console's tabs of the copy engine with real widgets: the ledger's
// states in Chinese and coloured, the drift highlighted, 补齐 placing the
// difference only after the question was answered OK, the alerts counted in
// the titles, and the ledger's audit export.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "client/replenish/copy_broker.h"
#include "client/replenish/copy_engine.h"
#include "gui/controls/theme.h"
#include "gui/windows/copy_alert_notifier.h"
#include "gui/windows/copy_drift_panel.h"
#include "gui/windows/copy_ledger_panel.h"
#include "gui/windows/ledger_unlock_dialog.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/support/temp_dir.h"

using namespace velmora;

namespace {

// lookup returns nullptr for every request, so the test sees the engine's orders only through the
// hub's PlaceOrder message.
class NoConnections final : public gateway::IConnectionLookup {
 public:
  std::shared_ptr<gateway::IMessageSender> lookup(int, const std::string&) const override { return nullptr; }
};

// Builds a ledger record for a market-price order at 45, using lots as both quantity and fnum.
store::CopyRecord copied(std::string oid, std::string code, std::string side, std::string lots, std::string state) {
  store::CopyRecord r;
  r.customer = "李四";
  r.customerOid = std::move(oid);
  r.fnum = lots;
  r.strategy = 0;
  r.code = std::move(code);
  r.side = std::move(side);
  r.priceType = "M";
  r.price = "45.000000";
  r.quantity = std::move(lots);
  r.state = std::move(state);
  r.order = "neworder@…";
  return r;
}

}  // namespace

TEST(CopyPanels, LedgerStatesAreColouredAndTheDriftIsResyncedAfterTheQuestion) {
  velmora::testing::TempDir dir;
  // The ledger table is a file in a temporary folder. The three records are done, failed and
  // guarded, in that order.
  store::CDBCopyLedger table(dir.file("DL"), "0123456789abcdef0123456789abcdef");
  replenish::CopyLedger ledger(&table);
  ledger.insert(copied("1", "CLN6", "B", "3", "done"));
  ledger.insert(copied("2", "CLN6", "S", "1", "failed"));
  ledger.insert(copied("3", "GCQ6", "B", "2", "guarded"));

  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  std::vector<gateway::NewOrderRequest> placed;
  // Records every order placed through the hub.
  hub.on(platform::Msg::PlaceOrder, [&](const platform::Message& m) {
    placed.push_back(*m.payload<gateway::NewOrderRequest>());
    return 0;
  });
  market::ContractStore store;
  NoConnections lookup;
  replenish::StoreCopyBroker broker(store, hub, lookup);
  replenish::CopyEngine engine(broker, ledger);

  // The second callback gives id 0, the records' strategy, the name shown in column 9.
  ui::CopyLedgerPanel ledgerPanel(
      &ledger, {[](const std::string&) { return 2; }, [](int id) { return id == 0 ? std::string("跟单") : ""; }});
  auto* rows = ledgerPanel.list();
  ASSERT_EQ(rows->rowCount(), 3);
  EXPECT_EQ(rows->item(0, 3)->text(), "已拦截");  // newest first
  EXPECT_EQ(rows->item(1, 3)->text(), "失败");
  EXPECT_EQ(rows->item(2, 3)->text(), "完成");
  EXPECT_EQ(rows->item(0, 7)->text(), "45.00");
  EXPECT_EQ(rows->item(0, 9)->text(), "跟单");
  // Guarded, failed and done are told apart by colour.
  EXPECT_EQ(rows->item(0, 3)->foreground().color(), ui::theme::kAccent);
  EXPECT_EQ(rows->item(1, 3)->foreground().color(), ui::theme::kRise);
  EXPECT_EQ(rows->item(2, 3)->foreground().color(), ui::theme::kFall);

  // The account holds 1 lot where the copies (the failed one included, the
  // guarded one not) should have made 3 - 1 = 2.
  ui::CopyDriftPanel drift(&ledger, &engine, [] { return std::map<std::string, long long>{{"CLN6", 1}}; });
  std::vector<QString> asked;
  bool answer = false;
  drift.setConfirm([&](const QString& q) {
    asked.push_back(q);
    return answer;
  });
  auto* list = drift.list();
  ASSERT_EQ(list->rowCount(), 1);
  // Columns 2, 3 and 4 hold expected 2, held 1 and a difference of 1, with the difference
  // highlighted.
  EXPECT_EQ(list->item(0, 2)->text(), "2");
  EXPECT_EQ(list->item(0, 3)->text(), "1");
  EXPECT_EQ(list->item(0, 4)->text(), "1");
  EXPECT_EQ(list->item(0, 4)->foreground().color(), ui::theme::kAccent);

  // The row is selected so the button acts on it.
  list->setCurrentCell(0, 0);
  // Answered No: the question is asked and nothing is placed.
  QTest::mouseClick(drift.resyncButton(), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(placed.empty());  // cancelled
  answer = true;
  QTest::mouseClick(drift.resyncButton(), Qt::LeftButton);
  // Answered Yes: a single market buy of the 1-lot difference, marked replicated.
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].code, "CLN6");
  EXPECT_EQ(placed[0].side, "B");
  EXPECT_EQ(placed[0].quantity, "1");
  EXPECT_EQ(placed[0].priceType, "M");
  EXPECT_EQ(placed[0].replicated, 1);
}

TEST(CopyPanels, AlertsAreCountedInTheTitlesUntilTheLedgerIsLookedAtAndTheLedgerExports) {
  velmora::testing::TempDir dir;
  store::CDBCopyLedger table(dir.file("DL"), "0123456789abcdef0123456789abcdef");
  replenish::CopyLedger ledger(&table);
  auto now = QDateTime::currentMSecsSinceEpoch();
  auto earlier = copied("1", "CLN6", "B", "3", "failed");  // told by the run that wrote it
  // This record is stamped a second before the notifier exists, so the first poll raises nothing
  // for it.
  earlier.createdMs = earlier.updatedMs = now - 1000;
  ledger.insert(earlier);

  QWidget window;
  window.setWindowTitle("Velmora补单系统");
  auto* tabs = new QTabWidget(&window);
  tabs->addTab(new QWidget, "客户委托");
  auto* panel = new ui::CopyLedgerPanel(&ledger);
  int ledgerTab = tabs->addTab(panel, "复制记录");
  window.show();
  // The notifier watches the ledger and updates the tab at ledgerTab and the window title. Its
  // interval is 60 seconds, so the test drives it with poll().
  ui::CopyAlertNotifier notifier(&ledger, {}, std::chrono::seconds(60), tabs, ledgerTab, &window);
  std::vector<QString> told;
  QObject::connect(&notifier, &ui::CopyAlertNotifier::alerted, [&](const QString& t) { told.push_back(t); });
  notifier.poll();
  EXPECT_TRUE(told.empty());

  for (const char* oid : {"2", "3"}) {
    auto guarded = copied(oid, "CLN6", "B", "2", "guarded");
    guarded.note = "超过单笔最大数量限制：CL 每笔最多 1 ！";
    // The guarded records carry a note and a stamp of now, so the notifier counts them as new.
    guarded.createdMs = guarded.updatedMs = QDateTime::currentMSecsSinceEpoch();
    ledger.insert(guarded);
  }
  notifier.poll();
  notifier.poll();
  // Two polls together raise exactly two alerts for the two new records. The count shows in the
  // tab text and as a prefix of the window title.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].contains("复制被拦截"));
  EXPECT_EQ(tabs->tabText(ledgerTab), "复制记录 (2)");
  EXPECT_EQ(window.windowTitle(), "(2) Velmora补单系统");
  if (QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR"); !folder.isEmpty()) {
    window.resize(900, 240);
    tabs->resize(900, 240);
    window.grab().save(folder + "/copy_ledger_alert_count.png");
    tabs->setCurrentIndex(ledgerTab);
    window.grab().save(folder + "/copy_ledger_alerts.png");
  }
  // Opening the ledger tab marks the alerts seen and removes the counts.
  tabs->setCurrentIndex(ledgerTab);
  EXPECT_EQ(notifier.unseen(), 0);
  EXPECT_EQ(tabs->tabText(ledgerTab), "复制记录");
  EXPECT_EQ(window.windowTitle(), "Velmora补单系统");

  // The audit file of today: the three copies with their states and notes.
  QDate today = QDate::currentDate();
  desk::CalendarDay day{today.year(), today.month(), today.day()};
  QString message;
  QString path = QString::fromStdString(dir.file("copies.csv"));
  // Today's export includes the earlier failed record, so there are three records. With the header
  // line, that makes four CRLFs.
  ASSERT_TRUE(panel->exportTo(path, day, day, &message));
  EXPECT_EQ(message, "已导出 3 条复制记录。");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString csv = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(csv.contains("客户,客户委托号,客户委托时间")) << csv.toStdString();
  EXPECT_EQ(csv.count("已拦截"), 2);
  EXPECT_EQ(csv.count("超过单笔最大数量限制：CL 每笔最多 1 ！"), 2);
  EXPECT_EQ(csv.count("\r\n"), 4);
  desk::CalendarDay yesterday{today.addDays(-1).year(), today.addDays(-1).month(), today.addDays(-1).day()};
  // Yesterday holds no record, and the export still succeeds, reporting zero.
  ASSERT_TRUE(panel->exportTo(path, yesterday, yesterday, &message));
  EXPECT_EQ(message, "已导出 0 条复制记录。");
}

TEST(CopyPanels, TheLedgerDialogOpensWithTheEarlierPasswordOrRenewsAfterTheQuestion) {
  std::vector<std::string> tried;
  int renewed = 0;
  std::vector<QString> asked;
  bool answer = false;
  // The dialog takes three callbacks: try a password, renew the ledger, and confirm a question.
  // The test records each call.
  ui::LedgerUnlockDialog dialog("复制记录文件“/x/DL”无法读取", {[&](const std::string& password) {
                                                                  tried.push_back(password);
                                                                  return password == "old12345";
                                                                },
                                                                [&] { return ++renewed > 0; },
                                                                [&](const QString& q) {
                                                                  asked.push_back(q);
                                                                  return answer;
                                                                }});
  dialog.show();
  QTest::keyClicks(dialog.passwordEdit(), "wrong999");
  // A wrong password shows the status text, empties the field and leaves the dialog unaccepted.
  QTest::mouseClick(dialog.unlockButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.statusLabel()->text(), "该密码无法打开复制记录文件，请检查后重试。");
  if (QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog.grab().save(folder + "/ledger_unlock.png");
  }
  EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Renewing asks the renew question first; answered No, the renew callback is never called.
  QTest::mouseClick(dialog.renewButton(), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], ui::renewLedgerQuestion());
  EXPECT_EQ(renewed, 0);  // the question was answered No
  QTest::keyClicks(dialog.passwordEdit(), "old12345");
  // The right password accepts the dialog, and both tries were passed in order.
  QTest::mouseClick(dialog.unlockButton(), Qt::LeftButton);
  EXPECT_EQ(tried, (std::vector<std::string>{"wrong999", "old12345"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
