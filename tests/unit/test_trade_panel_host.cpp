// The panel host: panel commands to main-window messages, and the main
// window's list updates as panel messages.
#include <gtest/gtest.h>

#include "tests/support/desk_fixture.h"

using namespace velmora;
using namespace velmora::desk;
using platform::Message;
using platform::Msg;

namespace {

// Builds a TradePanelHost over a hub whose fallback handler gets the messages the host posts. The
// handler records each message's id and wparam and copies out any payload of the three kinds the
// tests read. The query connection starts logged in because history commands check it.
struct HostFixture {
  HostFixture() : hub(loop), host(hub, panel, box, states) {
    states.query = gateway::kLoggedIn;
    hub.setFallback([this](const Message& m) {
      received.push_back(platform::toInt(m.id()));
      // Each message fills only the fields whose payload type it carries; the others keep their
      // last values.
      if (const auto* rows = m.payload<std::vector<OrderRow>>()) cancelRows = *rows;
      if (const auto* row = m.payload<OrderRow>()) clicked = *row;
      if (const auto* r = m.payload<PanelCommandRecord>()) record = *r;
      wparams.push_back(m.wparam());
      return 0;
    });
  }
  platform::PlainLoopDispatcher loop;
  platform::Hub hub;
  velmora::testing::RecordingPanel panel;
  velmora::testing::RecordingBox box;
  gateway::ConnectionStates states;
  // The host comes after hub, panel, box and states because members are built in declaration order
  // and the host's constructor takes all four.
  TradePanelHost host;
  std::vector<int> received;
  std::vector<std::intptr_t> wparams;
  std::vector<OrderRow> cancelRows;
  OrderRow clicked;
  PanelCommandRecord record;
};

PanelCommandRecord cmd(std::vector<std::string> slots) {
  return PanelCommandRecord{std::move(slots)};
}

}  // namespace

TEST(TradePanelHost, ForwardsEveryCommandByTheTable) {
  HostFixture f;
  struct Case {
    PanelMsg msg;
    std::string text;
    int expected;  // 0: nothing
  } cases[] = {
      {PanelMsg::PositionCommand, "持仓", 11078},
      {PanelMsg::PositionCommand, "平仓", 11117},
      {PanelMsg::PositionCommand, "全部平仓", 11118},
      {PanelMsg::OrderCommand, "全部", 11083},
      {PanelMsg::OrderCommand, "可撤", 11084},
      {PanelMsg::OrderCommand, "撤单", 11086},
      {PanelMsg::ExecutionCommand, "成交明细", 11088},
      {PanelMsg::ExecutionCommand, "按委托汇总", 11089},
      {PanelMsg::ExecutionCommand, "按合约汇总", 11090},
      {PanelMsg::ExecutionCommand, "刷新", 11112},
      {PanelMsg::ViewCommand, "资金状况", 11097},
      {PanelMsg::ViewCommand, "交易历史", 11097},
      {PanelMsg::HistoryCommand, "查询", 11098},
      {PanelMsg::HistoryCommand, "打印", 11099},
      {PanelMsg::HostCommand, "隐藏", 11105},
      {PanelMsg::HostCommand, "浮动", 11106},
      {PanelMsg::PasswordCommand, "old", 11111},
      {PanelMsg::ContractPick, "原油,CLN6,x", 1375},
      {PanelMsg::Ignored, "whatever", 0},
      {PanelMsg::PositionCommand, "乱码", 0},
  };
  for (const auto& c : cases) {
    // Clearing before each case lets the check require exactly one message, or none for Ignored
    // and for text the table lacks.
    f.received.clear();
    f.host.panelCommand(c.msg, cmd({c.text}));
    if (c.expected == 0) {
      EXPECT_TRUE(f.received.empty()) << c.text;
    } else {
      EXPECT_EQ(f.received, std::vector<int>{c.expected}) << c.text;
    }
  }
  f.wparams.clear();
  f.host.panelCommand(PanelMsg::ViewCommand, cmd({"交易历史"}));
  // Both view texts post 11097, so the wparam (3 for this one) is what tells them apart.
  EXPECT_EQ(f.wparams, std::vector<std::intptr_t>{3});
  f.host.panelTicket(OrderTicket{});
  EXPECT_EQ(f.received.back(), 11082);
}

TEST(TradePanelHost, HistoryCommandWithTheQueryServerDownShowsTheBox) {
  HostFixture f;
  f.states.query = gateway::kLost;
  // With the query connection lost, nothing is posted and the box shows the notice; once it is
  // logged in again, all four slots reach the record.
  f.host.panelCommand(PanelMsg::HistoryCommand, cmd({"查询", "", "20261201", "20261217"}));
  EXPECT_TRUE(f.received.empty());
  EXPECT_EQ(f.box.shown, std::vector<std::string>{"查询服务器已断开！不能进行查询操作！"});
  f.states.query = gateway::kLoggedIn;
  f.host.panelCommand(PanelMsg::HistoryCommand, cmd({"查询", "", "20261201", "20261217"}));
  EXPECT_EQ(f.record.slots.size(), 4u);
}

TEST(TradePanelHost, CancelAllRowsWithElevenFieldsAreSkipped) {
  HostFixture f;
  std::string twelve = "20261217 10:00:00,原油,CLN6,限价,买,44.95,1,0,已提交,---,---,101";
  std::string eleven = "20261217 10:00:00,原油,CLN6,限价,买,44.95,1,0,已提交,---,---";
  // The ';'-separated rows have twelve, eleven and thirteen fields; only the eleven-field row is
  // dropped, so the two kept rows are the first and the third.
  f.host.panelCommand(PanelMsg::OrderCommand, cmd({"全部撤单", twelve + ";" + eleven + ";" + twelve + ",extra"}));
  ASSERT_EQ(f.cancelRows.size(), 2u);
  EXPECT_EQ(f.cancelRows[0][OrderRow::kOrderId], "101");
  EXPECT_EQ(f.cancelRows[0][OrderRow::kStatus], "已提交");
  EXPECT_EQ(f.cancelRows[1][OrderRow::kTime], "20261217 10:00:00");

  // An eleven-field click leaves clicked equal to an empty row.
  f.host.panelCommand(PanelMsg::OrderRowClick, cmd({eleven}));
  EXPECT_EQ(f.clicked, OrderRow{});
  f.host.panelCommand(PanelMsg::OrderRowClick, cmd({twelve}));
  EXPECT_EQ(f.clicked[OrderRow::kOrderId], "101");
  // pickedCode returns the second comma-separated field, with or without a third, and an empty
  // string when there is no comma.
  EXPECT_EQ(pickedCode("原油2607,CLN6,NYMEX"), "CLN6");
  EXPECT_EQ(pickedCode("原油2607,CLN6"), "CLN6");
  EXPECT_EQ(pickedCode("no comma"), "");
}

TEST(TradePanelHost, OrderListReloadModes) {
  HostFixture f;
  f.host.reloadOrders(3, "a\nb\nc", 0);
  f.panel.log.clear();
  f.host.reloadOrders(5, "rows", 1);
  EXPECT_EQ(f.panel.log, (std::vector<std::string>{"1424 0 0", "1424 0 0", "1424 5 0 rows"}));
  f.panel.log.clear();
  f.host.reloadOrders(7, "rows", 2);
  f.host.reloadOrders(5, "rows", 2);
  f.host.reloadOrders(4, "rows", 1);
  EXPECT_EQ(f.panel.log, (std::vector<std::string>{"1424 0 5", "1424 0 6", "1424 5 0 rows", "1424 2 6", "1424 2 5",
                                                   "1424 5 0 rows", "1424 2 0", "1424 5 0 rows"}));
  // The count held is the count of the latest load, 4 here.
  EXPECT_EQ(f.host.heldOrderRows(), 4);
  f.panel.log.clear();
  f.host.reloadOrders(1, "x", 0);
  EXPECT_EQ(f.panel.log, (std::vector<std::string>{"1424 3 0", "1424 0 0", "1424 5 0 x"}));
}

TEST(TradePanelHost, ExecutionRowsRunAnIndexThatAClearRestarts) {
  HostFixture f;
  f.host.appendExecution("a");
  f.host.appendExecution("b");
  f.host.clearExecutions();
  f.host.appendExecution("c");
  // Each append logs "0 i" and then "4 i text" with a running index i; a clear logs "3 0" and sets
  // the index back to 0.
  EXPECT_EQ(f.panel.of(1524), (std::vector<std::string>{"0 0", "4 0 a", "0 1", "4 1 b", "3 0", "0 0", "4 0 c"}));
}

TEST(TradePanelHost, StatusRecordFills) {
  HostFixture f;
  f.host.showAccountFigures("demo", "100.00", "3");
  // 150 is 0x96, so rgb(150, 150, 150) arrives as 0x969696; the notice leaves both figure texts
  // empty and passes state -1 through.
  f.host.showConnectionStatus("交易服务器已断开, 正在重连中...！", rgb(150, 150, 150), -1);
  ASSERT_EQ(f.panel.statuses.size(), 2u);
  const auto& figures = f.panel.statuses[0];
  EXPECT_EQ(figures.colour1, 16769482);
  EXPECT_EQ(figures.text2, "可用金额:100.00 美元");
  EXPECT_EQ(figures.text3, "美股T+0次数:3");
  EXPECT_EQ(figures.colour4, 0xff0000);
  const auto& notice = f.panel.statuses[1];
  EXPECT_EQ(notice.colour1, 0x969696);
  EXPECT_EQ(notice.text2, "");
  EXPECT_EQ(notice.text3, "");
  EXPECT_EQ(notice.state, -1);
}
