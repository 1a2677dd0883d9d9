// The real trading panel driven through the desk's panel host: what the
// main window receives from a click, and what the panel shows after the
// host's list sequences.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "client/desk/order_rows.h"
#include "client/desk/trade_panel_host.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using platform::Msg;

namespace {

// A message box that only records each text it is asked to show.
struct RecordingBox final : shell::IMessageBox {
  std::vector<std::string> texts;
  void showMessage(const std::string& text) override { texts.push_back(text); }
};

// Row texts in row order, for comparing a model with the expected rows.
QStringList shownRows(const components::PanelListModel& model) {
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r) rows << model.rowText(r);
  return rows;
}

// Members are built in declaration order: the hub needs the dispatcher, and the host takes the
// hub, panel, box and states declared above it.
struct PanelWithDeskHostTest : ::testing::Test {
  platform::QtDispatcher dispatcher;
  platform::Hub hub{dispatcher};
  gateway::ConnectionStates states;
  RecordingBox box;
  // Has no parent; SetUp links it to the host.
  components::TradingPanel panel{nullptr};
  desk::TradePanelHost host{hub, panel, box, states};
  std::vector<Msg> received;
  std::vector<desk::OrderRow> cancelRows;
  std::vector<desk::OrderTicket> tickets;

  void SetUp() override {
    panel.setHost(&host);
    panel.resize(1100, 360);
    panel.show();
    // Records every message that has no handler of its own. The two handlers below also record
    // their id, so received holds one ordered list of all messages.
    hub.setFallback([this](const platform::Message& m) {
      received.push_back(m.id());
      return 0;
    });
    hub.on(Msg::CancelAllOrders, [this](const platform::Message& m) {
      received.push_back(m.id());
      // The payload is copied only when it has the expected type; otherwise cancelRows is left
      // unchanged.
      if (auto* rows = m.payload<std::vector<desk::OrderRow>>()) cancelRows = *rows;
      return 0;
    });
    hub.on(Msg::OrderTicket, [this](const platform::Message& m) {
      received.push_back(m.id());
      if (auto* t = m.payload<desk::OrderTicket>()) tickets.push_back(*t);
      return 0;
    });
  }
};

TEST_F(PanelWithDeskHostTest, TypedTicketReachesTheMainWindowAsOrderTicket) {
  desk::PanelContractInfo info;
  info.name = "白银";
  info.lotText = "1";
  info.lot = 1;
  info.last = "18.500";
  info.precision = 3;
  info.tickText = "0.005";
  // Goes through the host; the ticket checks below expect its name, lot, price and tick to reach
  // the order form.
  host.showContractInfo(info);
  auto* quantity = panel.findChild<QSpinBox*>("quantity");
  // Selecting everything first lets the typed 4 replace the value instead of being appended to it.
  quantity->selectAll();
  QTest::keyClicks(quantity, "4");
  // Sell, then order: the ticket must carry the sell side and the limit price type, with the last
  // price as its price.
  QTest::mouseClick(panel.findChild<QPushButton*>("sellButton"), Qt::LeftButton);
  QTest::mouseClick(panel.findChild<QPushButton*>("orderButton"), Qt::LeftButton);
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(received, std::vector<Msg>{Msg::OrderTicket});
  const desk::OrderTicket& t = tickets[0];
  EXPECT_EQ(t.side(), "卖出");
  EXPECT_EQ(t.priceType(), "限价");
  EXPECT_EQ(t.quantity(), "4");
  EXPECT_EQ(t.contractName(), "白银");
  EXPECT_EQ(t.lot, 1);
  EXPECT_EQ(t.price(), "18.500");
  EXPECT_EQ(t.tickText(), "0.005");
}

TEST_F(PanelWithDeskHostTest, CancelAllOverThreeRowsOneShortGivesTwoOrderRows) {
  // The middle row has eleven fields, missing the order number at index 11, so it is not among the
  // cancel rows.
  const std::string rows =
      "20261217 10:00:01,白银,SI,限价,买,18.500,2,0,已提交,---,---,9001\n"
      "20261217 10:00:02,黄金,GC,限价,卖,1300.0,1,0,已提交,---,---\n"
      "20261217 10:00:03,原油,CL,限价,买,70.10,1,0,已提交,---,---,9003";
  // Loads three rows, passing 0 as the last argument.
  host.reloadOrders(3, rows, 0);
  QTest::mouseClick(panel.ordersPage().button("全部撤单"), Qt::LeftButton);
  EXPECT_EQ(received, std::vector<Msg>{Msg::CancelAllOrders});
  ASSERT_EQ(cancelRows.size(), 2u);
  EXPECT_EQ(cancelRows[0].t[11], "9001");
  EXPECT_EQ(cancelRows[1].t[11], "9003");
  EXPECT_EQ(cancelRows[1].t[8], "已提交");
}

TEST_F(PanelWithDeskHostTest, ModeOneReloadInsertsTwoAtTheTopThenShowsAllFive) {
  const QStringList all = {"r5,e,E", "r4,d,D", "r3,c,C", "r2,b,B", "r1,a,A"};
  // Starts from the last three rows, r3 to r1.
  host.reloadOrders(3, all.mid(2).join('\n').toStdString(), 0);
  ASSERT_EQ(shownRows(panel.ordersPage().model()), all.mid(2));
  QSignalSpy inserted(&panel.ordersPage().model(), &QAbstractItemModel::rowsInserted);
  // Reloading all five with 1 as the last argument must insert only the two new rows, each at row
  // 0, leaving the three already shown in place.
  host.reloadOrders(5, all.join('\n').toStdString(), 1);
  ASSERT_EQ(inserted.count(), 2);
  // Argument 1 of rowsInserted is the first inserted row.
  for (const auto& args : inserted) EXPECT_EQ(args.at(1).toInt(), 0);
  EXPECT_EQ(shownRows(panel.ordersPage().model()), all);
  EXPECT_EQ(host.heldOrderRows(), 5);
}

TEST_F(PanelWithDeskHostTest, ExecutionRowsGoToTheRunningIndex) {
  host.appendExecution("t1,白银,SI,买,18.500,1,77");
  host.appendExecution("t2,黄金,GC,卖,1300.0,2,78");
  EXPECT_EQ(shownRows(panel.executionsPage().model()),
            (QStringList{"t1,白银,SI,买,18.500,1,77", "t2,黄金,GC,卖,1300.0,2,78"}));
  // After clearing, the next execution is shown alone.
  host.clearExecutions();
  host.appendExecution("t3,原油,CL,买,70.10,1,79");
  EXPECT_EQ(shownRows(panel.executionsPage().model()), QStringList{"t3,原油,CL,买,70.10,1,79"});
}

TEST_F(PanelWithDeskHostTest, QueryWhileTheQueryServerIsDownShowsTheBoxAndSendsNothing) {
  // The query state is lost before the first click.
  states.query = gateway::kLost;
  panel.findChild<QPushButton*>("historyQueryButton")->click();
  EXPECT_EQ(box.texts, std::vector<std::string>{"查询服务器已断开！不能进行查询操作！"});
  EXPECT_EQ(received, std::vector<Msg>{Msg::FundsOrHistoryView});  // the view is told, the query is not sent
  states.query = gateway::kLoggedIn;
  received.clear();
  // With the query server back, the click sends the query message instead.
  panel.findChild<QPushButton*>("historyQueryButton")->click();
  EXPECT_EQ(received, std::vector<Msg>{Msg::FundsOrHistoryQuery});
}

TEST_F(PanelWithDeskHostTest, HostButtonsReachTheHideAndFloatMessages) {
  // Float, then hide; both arrive through the fallback in click order.
  QTest::mouseClick(panel.findChild<QPushButton*>("floatButton"), Qt::LeftButton);
  QTest::mouseClick(panel.findChild<QPushButton*>("hideButton"), Qt::LeftButton);
  EXPECT_EQ(received, (std::vector<Msg>{Msg::PanelFloatDock, Msg::PanelHide}));
}

}  // namespace
