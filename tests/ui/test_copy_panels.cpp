// The console's tabs of the copy engine with real widgets: the ledger's
// states coloured, the drift highlighted, and 补齐 placing the difference
// only after the question was answered OK.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "client/replenish/copy_broker.h"
#include "client/replenish/copy_engine.h"
#include "gui/controls/theme.h"
#include "gui/windows/copy_drift_panel.h"
#include "gui/windows/copy_ledger_panel.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/support/temp_dir.h"

using namespace velmora;

namespace {

class NoConnections final : public gateway::IConnectionLookup {
 public:
  std::shared_ptr<gateway::IMessageSender> lookup(int, const std::string&) const override { return nullptr; }
};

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
  store::CDBCopyLedger table(dir.file("DL"), "0123456789abcdef0123456789abcdef");
  replenish::CopyLedger ledger(&table);
  ledger.insert(copied("1", "CLN6", "B", "3", "done"));
  ledger.insert(copied("2", "CLN6", "S", "1", "failed"));
  ledger.insert(copied("3", "GCQ6", "B", "2", "guarded"));

  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  std::vector<gateway::NewOrderRequest> placed;
  hub.on(platform::Msg::PlaceOrder, [&](const platform::Message& m) {
    placed.push_back(*m.payload<gateway::NewOrderRequest>());
    return 0;
  });
  market::ContractStore store;
  NoConnections lookup;
  replenish::StoreCopyBroker broker(store, hub, lookup);
  replenish::CopyEngine engine(broker, ledger);

  ui::CopyLedgerPanel ledgerPanel(&ledger);
  auto* rows = ledgerPanel.list();
  ASSERT_EQ(rows->rowCount(), 3);
  EXPECT_EQ(rows->item(0, 3)->text(), "guarded");  // newest first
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
  EXPECT_EQ(list->item(0, 2)->text(), "2");
  EXPECT_EQ(list->item(0, 3)->text(), "1");
  EXPECT_EQ(list->item(0, 4)->text(), "1");
  EXPECT_EQ(list->item(0, 4)->foreground().color(), ui::theme::kAccent);

  list->setCurrentCell(0, 0);
  QTest::mouseClick(drift.resyncButton(), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(placed.empty());  // cancelled
  answer = true;
  QTest::mouseClick(drift.resyncButton(), Qt::LeftButton);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].code, "CLN6");
  EXPECT_EQ(placed[0].side, "B");
  EXPECT_EQ(placed[0].quantity, "1");
  EXPECT_EQ(placed[0].priceType, "M");
  EXPECT_EQ(placed[0].replicated, 1);
}
