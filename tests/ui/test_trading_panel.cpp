/*
 * Drives the trading panel widget against a recording host and checks both what it sends and what
 * it shows. It covers the order ticket's slots, the order, position and execution lists, the
 * command buttons, the query and password pages, the status strip and the execution summaries.
 * Each fixture test builds a fresh TradingPanel over its own RecordingPanelHost, sizes it to
 * 1100×360 and waits until it is exposed, so clicks land on real geometry. The host keeps tickets
 * in tickets and other messages in commands, which the tests read by index or through last(). List
 * contents arrive as PanelListCommand values built by op(). shownRows() reads a model back as
 * comma-joined text, so expectations can be written as the desk's own row strings.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "gui/components/trading_panel/execution_summary.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/order_ticket_form.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/panel_table.h"
#include "gui/components/trading_panel/password_page.h"
#include "gui/components/trading_panel/query_pages.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/theme.h"
#include "tests/support/param_name.h"
#include "tests/ui/recording_panel_host.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using components::TradingPanel;
using desk::ListOp;
using desk::PanelMsg;
using velmora::testing::RecordingPanelHost;

namespace {

// A three-decimal contract with a 0.005 tick and a lot of 1, so the ticket's precision and step
// can be told apart from the typed values.
desk::PanelContractInfo silver() {
  desk::PanelContractInfo info;
  info.name = "白银";
  info.lotText = "1";
  info.lot = 1;
  info.last = "18.500";
  info.bid = "18.495";
  info.ask = "18.505";
  info.precision = 3;
  info.tickText = "0.005";
  return info;
}

// The middle field is always 0 and the text defaults to empty, so Insert, Delete and Clear need
// only the operation and the row.
desk::PanelListCommand op(ListOp o, int row, std::string text = {}) {
  return desk::PanelListCommand{o, row, 0, std::move(text)};
}

// Reads each row cell by cell, so it shows what the model displays, not the text it was set from.
QStringList shownRows(const QAbstractItemModel& model) {
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    QStringList fields;
    for (int c = 0; c < model.columnCount(); ++c) fields << model.index(r, c).data().toString();
    while (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    rows << fields.join(QLatin1Char(','));
  }
  return rows;
}

// host is declared before panel, so it already exists when the panel takes its address and is
// destroyed after the panel.
struct TradingPanelTest : ::testing::Test {
  RecordingPanelHost host;
  TradingPanel panel{&host};

  void SetUp() override {
    // A fixed size keeps every tab's buttons and table cells on screen for the mouse clicks below.
    panel.resize(1100, 360);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  template <typename T>
  T* child(const char* name) {
    // Uses EXPECT rather than ASSERT because ASSERT cannot return from a function that returns a
    // pointer; the streamed name says which widget was missing.
    T* w = panel.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void showTab(const QString& title) {
    // Matches tabs by their visible title; an unknown title leaves the current tab as it is.
    for (int i = 0; i < panel.tabs().count(); ++i) {
      if (panel.tabs().tabText(i) == title) panel.tabs().setCurrentIndex(i);
    }
  }
  void clickRow(components::ListPage& page, int row) {
    components::PanelTable& table = page.table();
    // Clicks the centre of column 1 of the row, so the row must be visible in the table's
    // viewport.
    QRect cell = table.visualRect(table.model()->index(row, 1));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
  }
};

// --- the order ticket ---

struct TicketCase {
  const char* sideButton;
  int priceType;
  const char* quantity;
  const char* price;
  const char* side;
  const char* type;
  const char* expectedPrice;
};

// Builds the gtest case name from the side button, the price-type index and the price run through
// spelledName, e.g. "sellButton_Type1_" followed by the spelled "18.515".
std::string nameOf(const TicketCase& c) {
  return std::string(c.sideButton) + "_Type" + std::to_string(c.priceType) + "_" +
         velmora::testing::spelledName(c.price);
}

// gtest prints parameters through this overload in failure messages, so failures show the same
// name as the case.
void PrintTo(const TicketCase& c, std::ostream* os) {
  *os << nameOf(c);
}

class TicketTest : public TradingPanelTest, public ::testing::WithParamInterface<TicketCase> {};

// Fills the ticket as a user would: side button, price type, quantity typed over a full selection,
// then price, then the order button.
TEST_P(TicketTest, TypedTicketGoesOutWithTheSlotsTheHostReads) {
  const TicketCase& c = GetParam();
  panel.contractInfo(silver());
  QTest::mouseClick(child<QPushButton>(c.sideButton), Qt::LeftButton);
  child<QComboBox>("priceType")->setCurrentIndex(c.priceType);
  auto* quantity = child<QSpinBox>("quantity");
  quantity->selectAll();
  QTest::keyClicks(quantity, QString::fromLatin1(c.quantity));
  auto* price = child<QDoubleSpinBox>("price");
  // When the chosen price type disables the price box, nothing is typed and the ticket carries the
  // box's current value, as the market case expects with 18.500.
  if (price->isEnabled()) {
    price->selectAll();
    QTest::keyClicks(price, QString::fromLatin1(c.price));
  }
  QTest::mouseClick(child<QPushButton>("orderButton"), Qt::LeftButton);

  // Exactly one ticket must go out, and it must fill every slot the host reads, not only the ones
  // set here.
  ASSERT_EQ(host.tickets.size(), 1u);
  const desk::OrderTicket& t = host.tickets[0];
  ASSERT_EQ(t.texts.size(), static_cast<std::size_t>(desk::OrderTicket::kSlots));
  EXPECT_EQ(t.side(), c.side);
  EXPECT_EQ(t.priceType(), c.type);
  EXPECT_EQ(t.quantity(), c.quantity);
  EXPECT_EQ(t.contractName(), "白银");
  EXPECT_EQ(t.lot, 1);
  // The ticket carries the box's display text at the contract's precision, so a typed "18.6"
  // arrives as "18.600".
  EXPECT_EQ(t.price(), c.expectedPrice);
  EXPECT_EQ(t.tickText(), "0.005");
  // A ticket travels on its own path; no command message goes with it.
  EXPECT_TRUE(host.commands.empty());
}

INSTANTIATE_TEST_SUITE_P(Slots, TicketTest,
                         ::testing::Values(TicketCase{"sellButton", 1, "3", "18.515", "卖出", "限价", "18.515"},
                                           TicketCase{"buyButton", 2, "12", "18.6", "买入", "条件止损价", "18.600"},
                                           // Digits past the precision are kept: the desk refuses them.
                                           TicketCase{"buyButton", 1, "1", "18.5151", "买入", "限价", "18.5151"},
                                           // A market ticket carries the price box as it stands (the last price).
                                           TicketCase{"buyButton", 0, "5", "", "买入", "市价", "18.500"}),
                         [](const auto& test) { return nameOf(test.param); });

TEST_F(TradingPanelTest, ContractInfoSetsTheTicketsStepsPrecisionAndQuotes) {
  desk::PanelContractInfo share;
  share.name = "平安银行";
  share.lotText = "100";
  share.lot = 100;
  share.last = "10.52";
  share.bid = "10.51";
  share.ask = "10.53";
  share.precision = 2;
  share.tickText = "0.01";
  panel.contractInfo(share);
  auto* price = child<QDoubleSpinBox>("price");
  auto* quantity = child<QSpinBox>("quantity");
  // The price step comes from tickText 0.01, and the quantity's step and start come from lot 100,
  // so one Up key moves 100 to 200 and 10.52 to 10.53.
  EXPECT_DOUBLE_EQ(price->singleStep(), 0.01);
  EXPECT_EQ(price->text(), "10.52");
  EXPECT_EQ(quantity->singleStep(), 100);
  EXPECT_EQ(quantity->value(), 100);
  QTest::keyClick(quantity, Qt::Key_Up);
  EXPECT_EQ(quantity->value(), 200);
  QTest::keyClick(price, Qt::Key_Up);
  EXPECT_EQ(price->text(), "10.53");
  EXPECT_EQ(child<QLabel>("contractName")->text(), "平安银行");
  EXPECT_EQ(child<QLabel>("lastPrice")->text(), "10.52");
  EXPECT_EQ(child<QLabel>("bidPrice")->text(), "10.51");
  EXPECT_EQ(child<QLabel>("askPrice")->text(), "10.53");
  EXPECT_TRUE(child<QLabel>("lotText")->text().contains("100"));
  EXPECT_TRUE(child<QLabel>("tickText")->text().contains("0.01"));

  // The empty selection: no name, "---" quotes; the ticket still carries what the panel shows.
  desk::PanelContractInfo none;
  // Apart from the quotes, the record keeps its defaults: empty name and tick text, lot 0. Sending
  // the ticket afterwards shows that these empty values reach the host unchanged.
  none.boardChanged = 1;
  none.bid = "---";
  none.ask = "---";
  panel.contractInfo(none);
  EXPECT_EQ(child<QLabel>("bidPrice")->text(), "---");
  QTest::mouseClick(child<QPushButton>("orderButton"), Qt::LeftButton);
  ASSERT_EQ(host.tickets.size(), 1u);
  EXPECT_EQ(host.tickets[0].contractName(), "");
  EXPECT_EQ(host.tickets[0].lot, 0);
  EXPECT_EQ(host.tickets[0].tickText(), "");
}

// --- the lists ---

TEST_F(TradingPanelTest, CancelAllSendsEveryRowTheListHoldsInSlotOne) {
  // r2 has only 11 fields and is still sent verbatim, so cancel-all does not check the field
  // count.
  const std::string r1 = "20240102 10:00:01,白银,SI,限价,买,18.500,2,0,已提交,---,---,9001";
  const std::string r2 = "20240102 10:00:02,黄金,GC,限价,卖,1300.0,1,0,已提交,---,---";  // 11 fields
  const std::string r3 = "20240102 10:00:03,原油,CL,市价,买,0.00,1,1,已成交,1.20,70.10,9003";
  // Rows are inserted first because SetAll only rewrites texts and never adds rows (see
  // SetAllChangesTextsButNeverTheRowCount).
  for (int i = 0; i < 3; ++i) panel.orderList(op(ListOp::Insert, i));
  panel.orderList(op(ListOp::SetAll, 0, r1 + "\n" + r2 + "\n" + r3));
  QTest::mouseClick(panel.ordersPage().button(QStringLiteral("全部撤单")), Qt::LeftButton);
  ASSERT_NE(host.last(), nullptr);
  EXPECT_EQ(host.last()->msg, PanelMsg::OrderCommand);
  ASSERT_EQ(host.last()->texts.size(), 2u);
  EXPECT_EQ(host.last()->texts[0], "全部撤单");
  // Every row's full text, joined by ";" in list order, goes in slot one.
  EXPECT_EQ(host.last()->texts[1], r1 + ";" + r2 + ";" + r3);
}

TEST_F(TradingPanelTest, CancelAllOverAnEmptyListSendsAnEmptySlotOne) {
  QTest::mouseClick(panel.ordersPage().button(QStringLiteral("全部撤单")), Qt::LeftButton);
  ASSERT_NE(host.last(), nullptr);
  // An empty list still yields two slots, the second one empty.
  EXPECT_EQ(host.last()->texts, (std::vector<std::string>{"全部撤单", ""}));
}

TEST_F(TradingPanelTest, ModeOneReloadEndsWithTheNewRowsShown) {
  const QStringList held = {"t3,c,C3,限价,买,3.00,1,0,已提交,---,---,3", "t2,b,B2,限价,买,2.00,1,0,已提交,---,---,2",
                            "t1,a,A1,限价,卖,1.00,1,0,已提交,---,---,1"};
  for (int i = 0; i < 3; ++i) panel.orderList(op(ListOp::Insert, i));
  panel.orderList(op(ListOp::SetAll, 0, held.join('\n').toStdString()));
  ASSERT_EQ(shownRows(panel.ordersPage().model()), held);

  // 3 held, 5 new rows at the top: two inserts at 0, then the texts of all five.
  const QStringList fresh =
      QStringList{"t5,e,E5,市价,卖,0.00,1,1,已成交,0.50,5.00,5", "t4,d,D4,限价,买,4.00,2,0,已提交,---,---,4"} + held;
  // The two inserts at 0 grow the list from 3 to 5 rows. SetAll then overwrites all five texts, so
  // where the new blank rows went does not matter.
  panel.orderList(op(ListOp::Insert, 0));
  panel.orderList(op(ListOp::Insert, 0));
  panel.orderList(op(ListOp::SetAll, 0, fresh.join('\n').toStdString()));
  EXPECT_EQ(shownRows(panel.ordersPage().model()), fresh);
  EXPECT_EQ(panel.ordersPage().table().model()->rowCount(), 5);

  // Mode 0: clear, inserts at the held count, then the texts.
  panel.orderList(op(ListOp::Clear, 0));
  panel.orderList(op(ListOp::Insert, 0));
  panel.orderList(op(ListOp::SetAll, 0, held[0].toStdString()));
  EXPECT_EQ(shownRows(panel.ordersPage().model()), QStringList{held[0]});
}

TEST_F(TradingPanelTest, SetAllChangesTextsButNeverTheRowCount) {
  panel.orderList(op(ListOp::Insert, 0));
  panel.orderList(op(ListOp::Insert, 1));
  // Three lines into two rows: the extra line "c" is dropped.
  panel.orderList(op(ListOp::SetAll, 0, "a\nb\nc"));
  EXPECT_EQ(shownRows(panel.ordersPage().model()), (QStringList{"a", "b"}));
  // One line into two rows blanks the second row instead of leaving "b" in it.
  panel.orderList(op(ListOp::SetAll, 0, "x"));
  EXPECT_EQ(shownRows(panel.ordersPage().model()), (QStringList{"x", ""}));
  // Out-of-range rows are ignored, not a crash.
  panel.orderList(op(ListOp::Delete, 7));
  panel.positionList(op(ListOp::SetRow, 3, "p"));
  EXPECT_EQ(panel.ordersPage().model().rowCount(), 2);
  EXPECT_EQ(panel.positionsPage().model().rowCount(), 0);
}

TEST_F(TradingPanelTest, PositionAndExecutionRowsFollowInsertSetDeleteClear) {
  panel.positionList(op(ListOp::Insert, 0));
  panel.positionList(op(ListOp::SetRow, 0, "白银,SI,买,2,18.5000,12.000,美元"));
  panel.positionList(op(ListOp::Insert, 1));
  panel.positionList(op(ListOp::SetRow, 1, "黄金(平仓中),GC,卖,1,1300.00,-5.0,美元"));
  // Drawn with the minus sign U+2212.
  const QString gold = QStringLiteral("黄金(平仓中),GC,卖,1,1300.00,") + QChar(0x2212) + QStringLiteral("5.0,美元");
  EXPECT_EQ(shownRows(panel.positionsPage().model()), (QStringList{"白银,SI,买,2,18.5000,12.000,美元", gold}));
  panel.positionList(op(ListOp::Delete, 0));
  EXPECT_EQ(shownRows(panel.positionsPage().model()), (QStringList{gold}));
  panel.positionList(op(ListOp::Clear, 0));
  EXPECT_EQ(panel.positionsPage().model().rowCount(), 0);

  for (int i = 0; i < 2; ++i) {
    panel.executionList(op(ListOp::Insert, i));
    // The time field ends in the loop index, so the two rows differ.
    panel.executionList(op(ListOp::SetRow, i, "20240102 10:00:0" + std::to_string(i) + ",白银,SI,买,18.500,1,77"));
  }
  EXPECT_EQ(panel.executionsPage().model().rowCount(), 2);
  panel.executionList(op(ListOp::Clear, 0));
  EXPECT_EQ(panel.executionsPage().model().rowCount(), 0);
}

TEST_F(TradingPanelTest, PricesAreRightAlignedAndColumnsNamedInChinese) {
  const auto& model = panel.ordersPage().model();
  QStringList titles;
  for (int c = 0; c < model.columnCount(); ++c)
    titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  // The order list has 14 columns; the last two take the reason and the amend link.
  EXPECT_EQ(titles, (QStringList{"委托时间", "名称", "代码", "类型", "买卖", "委托价格", "委手", "成手", "状态",
                                 "手续费", "成交均价", "委托号", "原因", "改单"}));
  panel.orderList(op(ListOp::Insert, 0));
  panel.orderList(op(ListOp::SetAll, 0, "t,白银,SI,限价,买,18.500,2,0,已提交,---,---,9"));
  auto alignment = [&](int column) {
    // Masking with AlignHorizontal_Mask drops any vertical flags the role also carries.
    return model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
  };
  // Columns 5 and 10 hold prices and are right-aligned; column 1, the name, is left-aligned.
  EXPECT_EQ(alignment(5), Qt::AlignRight);
  EXPECT_EQ(alignment(10), Qt::AlignRight);
  EXPECT_EQ(alignment(1), Qt::AlignLeft);
}

TEST_F(TradingPanelTest, RowClicksSendTheClickedRowsFields) {
  const std::string order = "20240102 10:00:01,白银,SI,限价,买,18.500,2,0,已提交,---,---,9001";
  panel.orderList(op(ListOp::Insert, 0));
  panel.orderList(op(ListOp::Insert, 0));
  // Row 0 is a dummy "x,y", so the click on row 1 must send row 1's full text as a single slot.
  panel.orderList(op(ListOp::SetAll, 0, "x,y\n" + order));
  clickRow(panel.ordersPage(), 1);
  ASSERT_NE(host.last(), nullptr);
  EXPECT_EQ(host.last()->msg, PanelMsg::OrderRowClick);
  EXPECT_EQ(host.last()->texts, std::vector<std::string>{order});

  // The positions tab is shown first so that its table is visible and can receive the click.
  showTab(TradingPanel::kPositionsTab);
  panel.positionList(op(ListOp::Insert, 0));
  panel.positionList(op(ListOp::SetRow, 0, "白银,SI,买,2,18.5000,12.000,美元"));
  clickRow(panel.positionsPage(), 0);
  // A click on a position row is sent as ContractPick rather than as a row click.
  EXPECT_EQ(host.last()->msg, PanelMsg::ContractPick);
  EXPECT_EQ(host.last()->texts, std::vector<std::string>{"白银,SI,买,2,18.5000,12.000,美元"});
}

// --- commands ---

struct CommandCase {
  QString tab;
  QString button;
  PanelMsg msg;
};

// The default branch covers every other message, so new values still print.
const char* messageName(PanelMsg msg) {
  switch (msg) {
    case PanelMsg::OrderCommand:
      return "OrderCommand";
    case PanelMsg::PositionCommand:
      return "PositionCommand";
    case PanelMsg::ExecutionCommand:
      return "ExecutionCommand";
    case PanelMsg::HostCommand:
      return "HostCommand";
    default:
      return "OtherMessage";
  }
}

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << messageName(c.msg);
}

class CommandTest : public TradingPanelTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, ButtonSendsItsTextUnderItsMessage) {
  const CommandCase& c = GetParam();
  showTab(c.tab);
  QPushButton* button = nullptr;
  // Takes only visible buttons, so only the shown tab's buttons can match; if several match, the
  // last one found wins.
  for (QPushButton* b : panel.findChildren<QPushButton*>()) {
    if (b->text() == c.button && b->isVisible()) button = b;
  }
  ASSERT_NE(button, nullptr) << c.button.toStdString();
  // Clears the view message that showTab may have sent, so last() is the button's own message.
  host.commands.clear();
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_NE(host.last(), nullptr);
  EXPECT_EQ(host.last()->msg, c.msg);
  ASSERT_FALSE(host.last()->texts.empty());
  EXPECT_EQ(QString::fromStdString(host.last()->texts[0]), c.button);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandTest,
    ::testing::Values(CommandCase{TradingPanel::kOrdersTab, "全部", PanelMsg::OrderCommand},
                      CommandCase{TradingPanel::kOrdersTab, "可撤", PanelMsg::OrderCommand},
                      CommandCase{TradingPanel::kOrdersTab, "撤单", PanelMsg::OrderCommand},
                      CommandCase{TradingPanel::kPositionsTab, "持仓", PanelMsg::PositionCommand},
                      CommandCase{TradingPanel::kPositionsTab, "平仓", PanelMsg::PositionCommand},
                      CommandCase{TradingPanel::kPositionsTab, "全部平仓", PanelMsg::PositionCommand},
                      CommandCase{TradingPanel::kExecutionsTab, "成交明细", PanelMsg::ExecutionCommand},
                      CommandCase{TradingPanel::kExecutionsTab, "按委托汇总", PanelMsg::ExecutionCommand},
                      CommandCase{TradingPanel::kExecutionsTab, "按合约汇总", PanelMsg::ExecutionCommand},
                      CommandCase{TradingPanel::kExecutionsTab, "刷新", PanelMsg::ExecutionCommand},
                      CommandCase{TradingPanel::kOrdersTab, "浮动", PanelMsg::HostCommand},
                      CommandCase{TradingPanel::kOrdersTab, "隐藏", PanelMsg::HostCommand}),
    // The buttons' texts are Chinese: the message and the row number name the case.
    [](const auto& test) { return messageName(test.param.msg) + std::to_string(test.index); });

TEST_F(TradingPanelTest, QueriesTellTheViewFirstThenSendCommandAndDates) {
  showTab(TradingPanel::kHistoryTab);
  ASSERT_NE(host.last(), nullptr);
  // Switching to the history tab already sends a ViewCommand naming the view.
  EXPECT_EQ(host.last()->msg, PanelMsg::ViewCommand);
  EXPECT_EQ(host.last()->texts, std::vector<std::string>{"交易历史"});
  panel.historyPage().fromEdit()->setDate(QDate(2024, 1, 2));
  panel.historyPage().toEdit()->setDate(QDate(2024, 2, 29));
  host.commands.clear();
  QTest::mouseClick(child<QPushButton>("historyQueryButton"), Qt::LeftButton);
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0].msg, PanelMsg::HistoryCommand);
  // The query sends the command text, the view name, and then the from and to dates as eight-digit
  // texts.
  EXPECT_EQ(host.commands[0].texts, (std::vector<std::string>{"查询", "交易历史", "20240102", "20240229"}));

  // The funds query from the funds tab: the view goes first even if the tab was not switched by a click.
  host.commands.clear();
  // click() fires without the tab being shown. The panel still sends the funds view first, so two
  // messages arrive, in that order.
  child<QPushButton>("fundsQueryButton")->click();
  ASSERT_EQ(host.commands.size(), 2u);
  EXPECT_EQ(host.commands[0].msg, PanelMsg::ViewCommand);
  EXPECT_EQ(host.commands[0].texts, std::vector<std::string>{"资金状况"});
  EXPECT_EQ(host.commands[1].msg, PanelMsg::HistoryCommand);
  EXPECT_EQ(host.commands[1].texts[0], "查询");
}

TEST_F(TradingPanelTest, PasswordFormSendsTheThreeTexts) {
  showTab(TradingPanel::kPasswordTab);
  QTest::keyClicks(child<QLineEdit>("currentPassword"), "demo123");
  QTest::keyClicks(child<QLineEdit>("newPassword"), "secret77");
  QTest::keyClicks(child<QLineEdit>("repeatPassword"), "secret78");
  EXPECT_EQ(child<QLineEdit>("newPassword")->echoMode(), QLineEdit::Password);
  QTest::mouseClick(child<QPushButton>("passwordButton"), Qt::LeftButton);
  ASSERT_NE(host.last(), nullptr);
  EXPECT_EQ(host.last()->msg, PanelMsg::PasswordCommand);
  // The three texts go out in field order even though the new and repeat entries differ, so the
  // panel does not compare them.
  EXPECT_EQ(host.last()->texts, (std::vector<std::string>{"demo123", "secret77", "secret78"}));
}

TEST_F(TradingPanelTest, ListButtonsAreSelectedByTheHostNotByTheClick) {
  auto* all = panel.ordersPage().button("全部");
  auto* cancellable = panel.ordersPage().button("可撤");
  EXPECT_TRUE(all->isChecked());
  // A click only asks the host; the checked state stays where it was.
  QTest::mouseClick(cancellable, Qt::LeftButton);
  EXPECT_FALSE(cancellable->isChecked());
  EXPECT_TRUE(all->isChecked());
  // With the middle field 1, the last field sets the checked state: 0 unchecks and 1 checks.
  panel.listButton({"全部", 1, 0});
  panel.listButton({"可撤", 1, 1});
  EXPECT_FALSE(all->isChecked());
  EXPECT_TRUE(cancellable->isChecked());
}

// --- texts ---

TEST_F(TradingPanelTest, StatusRecordShowsItsTextsInTheirColours) {
  desk::PanelStatusRecord r;
  // The integer's low byte is red, so 0x00ffe1ca must show as QColor(0xca, 0xe1, 0xff).
  r.colour1 = 16769482;  // COLORREF 0x00ffe1ca
  r.text1 = "demo";
  r.text2 = "可用金额:100000.00 美元";
  r.text3 = "美股T+0次数:不限次数";
  panel.status(r);
  components::StatusStrip& strip = panel.statusStrip();
  EXPECT_EQ(strip.text(0), "demo");
  EXPECT_EQ(strip.text(1), "可用金额:100000.00 美元");
  EXPECT_EQ(strip.text(2), "美股T+0次数:不限次数");
  auto* first = child<QLabel>("statusText1");
  EXPECT_TRUE(first->styleSheet().contains(QColor(0xca, 0xe1, 0xff).name()));
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(child<QLabel>("statusText2")->font().bold());
  // An empty text hides its label.
  EXPECT_FALSE(child<QLabel>("statusText4")->isVisible());  // empty fourth text

  // A connection notice replaces the texts; the grey of "交易服务器已断开！" stays grey.
  desk::PanelStatusRecord notice;
  // The same value 150 in each byte gives a grey. A record with only the first text hides the
  // others.
  notice.colour1 = 150 | (150 << 8) | (150 << 16);
  notice.text1 = "交易服务器已断开！";
  panel.status(notice);
  EXPECT_EQ(strip.text(0), "交易服务器已断开！");
  EXPECT_FALSE(child<QLabel>("statusText2")->isVisible());
  EXPECT_TRUE(first->styleSheet().contains(QColor(150, 150, 150).name()));
}

TEST_F(TradingPanelTest, TextViewsClearWithFlagOneAndShowWithFlagZero) {
  // The first field 0 shows the text and 1 clears the report.
  panel.fundsView({0, "币种:  美元\n净清算价值:  100.00\n", ""});
  EXPECT_EQ(panel.fundsPage().report().text(), "币种:  美元\n净清算价值:  100.00\n");
  panel.fundsView({1, "", ""});
  EXPECT_EQ(panel.fundsPage().report().text(), "");
  panel.historyView({0, "正在查询历史数据，请等待...", ""});
  EXPECT_EQ(panel.historyPage().report().text(), "正在查询历史数据，请等待...");
  panel.historyView({1, "", ""});
  EXPECT_EQ(panel.historyPage().report().text(), "");

  panel.historyLine({"查询日期格式错误!", 255});
  EXPECT_EQ(panel.historyPage().messageLine(), "查询日期格式错误!");
  panel.passwordStatus({"当前密码不正确！", 983256});
  EXPECT_EQ(panel.passwordPage().status(), "当前密码不正确！");
  // Black (the in-progress colour) stays readable on the dark panel.
  panel.passwordStatus({"密码修改中...", 0});
  // Colour 0 is replaced by the theme's text colour.
  EXPECT_TRUE(child<QLabel>("passwordStatus")->styleSheet().contains(ui::theme::kText.name()));
}

TEST_F(TradingPanelTest, ExecutionSummariesGroupTheDetailRows) {
  for (int i = 0; i < 3; ++i) panel.executionList(op(ListOp::Insert, i));
  panel.executionList(op(ListOp::SetRow, 0, "t1,白银,SI,买,18.500,1,77"));
  panel.executionList(op(ListOp::SetRow, 1, "t2,白银,SI,买,18.520,3,78"));
  panel.executionList(op(ListOp::SetRow, 2, "t3,黄金,GC,卖,1300.0,2,79"));
  showTab(TradingPanel::kExecutionsTab);
  QTest::mouseClick(panel.executionsPage().button("按合约汇总"), Qt::LeftButton);
  // Grouping by contract: silver's 1 at 18.500 and 3 at 18.520 give quantity 4, a weighted average
  // of (18.500 + 55.560) / 4 = 18.515, and 2 fills.
  EXPECT_EQ(shownRows(*panel.executionsPage().table().model()),
            (QStringList{"白银,SI,买,18.515,4,2", "黄金,GC,卖,1300.0,2,1"}));
  // New detail rows reach the summary shown.
  panel.executionList(op(ListOp::Insert, 3));
  panel.executionList(op(ListOp::SetRow, 3, "t4,黄金,GC,卖,1302.0,2,80"));
  // The summary is rebuilt after the detail rows change, not at once, so the test polls. Gold's 2
  // at 1300.0 and 2 at 1302.0 become 4 at 1301.0 from 2 fills.
  EXPECT_TRUE(velmora::testing::processUntil(
      [&] { return shownRows(*panel.executionsPage().table().model()).value(1) == "黄金,GC,卖,1301.0,4,2"; }));
  QTest::mouseClick(panel.executionsPage().button("按委托汇总"), Qt::LeftButton);
  // Each detail row has its own order number (77 to 80), so grouping by order gives four rows.
  EXPECT_EQ(panel.executionsPage().table().model()->rowCount(), 4);
  QTest::mouseClick(panel.executionsPage().button("成交明细"), Qt::LeftButton);
  // Detail mode puts the page's own list model back into the table.
  EXPECT_EQ(panel.executionsPage().table().model(), &panel.executionsPage().model());
}

TEST(ExecutionSummary, SkipsShortRowsAndKeepsFirstSeenOrder) {
  const QList<QStringList> rows = {{"t", "b", "B", "卖", "2.0", "1", "9"},
                                   {"bad"},
                                   {"t", "a", "A", "买", "1.00", "0", "8"},
                                   {"t", "b", "B", "卖", "4.0", "3", "9"}};
  // The "bad" row is skipped. Order 9's 1 at 2.0 and 3 at 4.0 give 4 at (2.0 + 12.0) / 4 = 3.5
  // from 2 rows. Order 8 has quantity 0, so it has no average and shows "---". Groups keep the
  // order in which they first appear.
  EXPECT_EQ(components::summariseExecutions(rows, components::ExecutionGrouping::ByOrder),
            (QList<QStringList>{{"9", "b", "B", "卖", "3.5", "4", "2"}, {"8", "a", "A", "买", "---", "0", "1"}}));
}

}  // namespace
