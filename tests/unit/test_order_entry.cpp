// Order entry: the ticket checks in their order, the tick and lot rules,
// stops against the last price, closing positions, one cancel at a time.
#include <gtest/gtest.h>

#include <cctype>

#include "client/desk/order_entry.h"
#include "tests/support/desk_fixture.h"

using namespace velmora;
using namespace velmora::desk;
using velmora::testing::DeskFixture;

namespace {

// Fills only the text slots the checks read: 0 side, 1 type, 2 quantity, 3 contract name, 7 price
// and 12 tick. Every other slot stays default. lot is 1 unless a case gives another value.
OrderTicket ticket(const std::string& side, const std::string& type, const std::string& qty, const std::string& name,
                   const std::string& price, const std::string& tick, int lot = 1) {
  OrderTicket t;
  t.texts[0] = side;
  t.texts[1] = type;
  t.texts[2] = qty;
  t.texts[3] = name;
  t.texts[7] = price;
  t.texts[12] = tick;
  t.lot = lot;
  return t;
}

// what is both the failure message and, through nameOf, the test name.
struct TicketCase {
  const char* what;
  OrderTicket ticket;
  // An empty refusal means the case expects the order to be sent.
  const char* refusal;  // "" when the order goes out
};

constexpr const char* kTickText = "您输入的价格不是最小变动价格的整数倍，最小变动价格为: ";

// "SI off the tick" -> "SIOffTheTick".
std::string nameOf(const TicketCase& c) {
  // Every non-alphanumeric character ends a word and is dropped, and the first character of each
  // word is upper-cased. For example, "a 10000-character price" becomes "A10000CharacterPrice",
  // because a digit is unchanged by toupper.
  std::string name;
  bool wordStart = true;
  for (const char* at = c.what; *at != '\0'; ++at) {
    // The cast to unsigned char keeps isalnum and toupper defined for bytes above 127.
    const auto ch = static_cast<unsigned char>(*at);
    if (std::isalnum(ch) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(ch)) : *at;
    wordStart = false;
  }
  return name;
}

// Prints the same generated name that the suite uses as the test name.
void PrintTo(const TicketCase& c, std::ostream* os) {
  *os << nameOf(c);
}

class TicketChecks : public ::testing::TestWithParam<TicketCase> {};

}  // namespace

// A price is scaled by its contract's precision: "18.5" at 3 becomes 18500 and "1300" at 1 becomes
// 13000. A tick keeps its own digits, so "0.005" becomes 5. extraScale is 10 for one digit beyond
// the precision and 1 otherwise. Unparsable text scales to 0.
TEST(TickScaling, PriceAndTickAtTheContractsPrecision) {
  EXPECT_EQ(scaledPrice("18.5", 3), 18500);
  EXPECT_EQ(scaledTick("0.005"), 5);
  EXPECT_EQ(scaledPrice("18.503", 3), 18503);
  EXPECT_EQ(scaledPrice("1300", 1), 13000);
  EXPECT_EQ(scaledTick("0.1"), 1);
  EXPECT_EQ(scaledPrice("18.5031", 3), 185031);  // more digits than the precision: unchanged
  EXPECT_EQ(scaledPrice("abc", 2), 0);
  EXPECT_EQ(extraScale("18.5031", 3), 10);
  EXPECT_EQ(extraScale("1.005", 2), 10);
  EXPECT_EQ(extraScale("1.5", 2), 1);
}

// When the expected refusal is empty, no box may appear and exactly one neworder line must go out.
// Otherwise the exact refusal text must be shown once, nothing may be sent and no local order row
// may be added.
TEST_P(TicketChecks, RefusedWithTheTextOrSent) {
  DeskFixture f;
  const auto& c = GetParam();
  f.hub.send(platform::Msg::OrderTicket, c.ticket);
  if (std::string(c.refusal).empty()) {
    EXPECT_TRUE(f.box.shown.empty()) << c.what << ": " << (f.box.shown.empty() ? "" : f.box.shown[0]);
    ASSERT_EQ(f.tradeSent().size(), 1u) << c.what;
    EXPECT_EQ(f.tradeSent()[0].rfind("neworder@", 0), 0u);
  } else {
    EXPECT_EQ(f.box.shown, std::vector<std::string>{c.refusal}) << c.what;
    EXPECT_TRUE(f.tradeSent().empty()) << c.what;
    EXPECT_TRUE(f.desk.tables().orders().empty()) << c.what;
  }
}

// The last price of CL is 44.95, so a buy stop must be above it and a sell stop below it. The
// sell-stop text begins with a space. With lot 100, a quantity of 150 is refused for the A-share
// but sent for the US stock. A price of 0 passes only at market. Oversized numbers give format
// errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, TicketChecks,
    ::testing::Values(
        TicketCase{"SI on the tick", ticket("买入", "限价", "1", "白银2607(主力)", "18.5", "0.005"), ""},
        TicketCase{"SI off the tick", ticket("买入", "限价", "1", "白银2607(主力)", "18.503", "0.005"),
                   "您输入的价格不是最小变动价格的整数倍，最小变动价格为: 0.005 ！"},
        TicketCase{"SI with four decimals", ticket("买入", "限价", "1", "白银2607(主力)", "18.5031", "0.005"),
                   "您输入的价格不是最小变动价格的整数倍，最小变动价格为: 0.005 ！"},
        TicketCase{"CL with three decimals", ticket("买入", "限价", "1", "原油2607(主力)", "44.955", "0.01"),
                   "您输入的价格不是最小变动价格的整数倍，最小变动价格为: 0.01 ！"},
        TicketCase{"GC without a point", ticket("买入", "限价", "1", "黄金2608(主力)", "1300", "0.1"), ""},
        TicketCase{"market at price 0", ticket("卖出", "市价", "1", "原油2607(主力)", "0", "0.01"), ""},
        TicketCase{"limit at price 0", ticket("卖出", "限价", "1", "原油2607(主力)", "0", "0.01"), "价格要大于0！"},
        TicketCase{"negative price", ticket("卖出", "限价", "1", "原油2607(主力)", "-5", "0.01"), "价格要大于0！"},
        TicketCase{"buy stop at the last price", ticket("买入", "条件止损价", "1", "原油2607(主力)", "44.95", "0.01"),
                   "买入价 必须大于当前合约的最新价！"},
        TicketCase{"sell stop at the last price", ticket("卖出", "条件止损价", "1", "原油2607(主力)", "44.95", "0.01"),
                   " 卖出价 必须小于当前合约的最新价！"},
        TicketCase{"buy stop above", ticket("买入", "条件止损价", "1", "原油2607(主力)", "45.00", "0.01"), ""},
        TicketCase{"A-share off the lot", ticket("买入", "限价", "150", "浦发银行", "8.50", "0.01", 100),
                   "您输入的数量不是最小变动数量的整数倍，最小变动数量为: 100 ！"},
        TicketCase{"US stock 150", ticket("买入", "限价", "150", "苹果(主力)", "180.00", "0.01", 100), ""},
        TicketCase{"empty contract", ticket("买入", "限价", "1", "", "1", "0.01"), "请先选中合约！"},
        TicketCase{"unknown contract", ticket("买入", "限价", "1", "无此合约", "1", "0.01"), "请先选中合约！"},
        TicketCase{"zero quantity", ticket("买入", "限价", "0", "原油2607(主力)", "44.95", "0.01"), "数量要大于0！"},
        TicketCase{"negative quantity", ticket("买入", "限价", "-3", "原油2607(主力)", "44.95", "0.01"),
                   "数量要大于0！"},
        TicketCase{"letters in the quantity", ticket("买入", "限价", "5x", "原油2607(主力)", "44.95", "0.01"),
                   "数量格式错误！"},
        TicketCase{"letters in the price", ticket("买入", "限价", "1", "原油2607(主力)", "44a", "0.01"),
                   "价格格式错误！"},
        TicketCase{"two points", ticket("买入", "限价", "1", "原油2607(主力)", "44.9.5", "0.01"), "价格格式错误！"},
        TicketCase{"a 10000-character price",
                   ticket("买入", "限价", "1", "原油2607(主力)", std::string(10000, '9'), "0.01"), "价格格式错误！"},
        TicketCase{"a 10000-character quantity",
                   ticket("买入", "限价", std::string(10000, '1'), "原油2607(主力)", "44.95", "0.01"),
                   "数量格式错误！"}),
    [](const auto& test) { return nameOf(test.param); });

// The checks run in this order: no account, lost connection, then busy. Each one shows its own
// text. The busy refusal must leave QueryPositions in place rather than resetting it.
TEST(OrderEntry, ConnectionAndBusyComeFirstAndLeaveTheBusyStateAsItWas) {
  DeskFixture f;
  auto good = ticket("买入", "限价", "1", "原油2607(主力)", "44.95", "0.01");
  f.states.trade = gateway::kNoAccount;
  f.hub.send(platform::Msg::OrderTicket, good);
  f.states.trade = gateway::kLost;
  f.hub.send(platform::Msg::OrderTicket, good);
  f.states.trade = gateway::kLoggedIn;
  ASSERT_TRUE(f.busy.take(DeskState::QueryPositions, false));
  f.hub.send(platform::Msg::OrderTicket, good);
  EXPECT_EQ(f.box.shown, (std::vector<std::string>{"未开户，无法进行交易，请开户后操作！",
                                                   "交易服务器已断开！不能进行下单操作！", "正在查询“持仓”！"}));
  EXPECT_EQ(f.busy.state(), DeskState::QueryPositions);
  EXPECT_TRUE(f.tradeSent().empty());
}

// The price goes out as typed ("44.9"), followed by the quantity and the codes S and L. The local
// row shows the price at the contract's two decimals, 44.90.
TEST(OrderEntry, ASentTicketGoesOutAsTypedAndShowsTheLocalRow) {
  DeskFixture f;
  f.hub.send(platform::Msg::OrderTicket, ticket("卖出", "限价", "3", "原油2607(主力)", "44.9", "0.01"));
  ASSERT_EQ(f.tradeSent().size(), 1u);
  std::string wire = f.tradeSent()[0];
  EXPECT_EQ(wire.rfind("neworder@CLN6|44.9|3|S|L|", 0), 0u) << wire;
  ASSERT_EQ(f.desk.tables().orders().size(), 1u);
  const OrderRow& row = f.desk.tables().orders()[0];
  EXPECT_EQ(row[OrderRow::kStatus], "---");
  EXPECT_EQ(row[OrderRow::kSide], "1");
  EXPECT_EQ(row[OrderRow::kType], "1");
  EXPECT_EQ(f.panel.of(1425), (std::vector<std::string>{"全部 1", "可撤 0"}));
  auto orders = f.panel.of(1424);
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0], "0 0");
  EXPECT_NE(orders[1].find(",原油2607,CLN6,限价,卖,44.90,3,0,---,---,---,---"), std::string::npos) << orders[1];
}

// The quantity 6 exceeds the limit of 5. The market order is valued at the last price: 3 × 44.95 ×
// 100 = 13485, which exceeds 10000. The order worth 2 × 40 × 100 = 8000 goes out. The later close
// of 9 lots ignores both limits.
TEST(OrderEntry, LimitsRefuseBeforeAnyRequestButNeverAClose) {
  DeskFixture f;
  f.desk.context().settings.limits["CL"] = CategoryLimits{5, 10000, 100};
  f.hub.send(platform::Msg::OrderTicket, ticket("买入", "限价", "6", "原油2607(主力)", "40", "0.01"));
  f.hub.send(platform::Msg::OrderTicket,
             ticket("买入", "市价", "3", "原油2607(主力)", "0", "0.01"));  // 3 x 44.95 x 100
  f.hub.send(platform::Msg::OrderTicket, ticket("买入", "限价", "2", "原油2607(主力)", "40", "0.01"));  // 8000
  EXPECT_EQ(f.box.shown, (std::vector<std::string>{"超过单笔最大数量限制：CL 每笔最多 5 ！",
                                                   "超过单笔最大委托金额限制：CL 每笔最多 10000 ！"}));
  EXPECT_EQ(f.tradeSent().size(), 1u);
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "9", "40", "100", "USD"});
  f.hub.send(platform::Msg::CloseAllPositions);
  EXPECT_EQ(f.tradeSent().size(), 2u);
  EXPECT_EQ(f.tradeSent()[1].rfind("neworder@CLN6||9|S|M|", 0), 0u);
}

// Positions are held in the order received, so index 1 is the gold position. Once gold is closing,
// a second close sends nothing, and close-all counts and sends only the other two. Afterwards all
// three positions carry the closing mark.
TEST(OrderEntry, CloseAllSkipsAClosingPositionAndMarksTheOthers) {
  DeskFixture f;
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44", "1", "USD"});
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"GCQ6", "黄金2608(主力)", "", "1", "1", "1300", "1", "USD"});
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"SIN6", "白银2607(主力)", "", "0", "4", "18", "1", "USD"});
  // Pick and close the gold position first.
  f.hub.send(platform::Msg::ContractPick, PanelCommandRecord{{"黄金2608(主力),GCQ6,x"}});
  f.hub.send(platform::Msg::ClosePosition);
  ASSERT_EQ(f.tradeSent().size(), 1u);
  EXPECT_EQ(f.tradeSent()[0].rfind("neworder@GCQ6||1|B|M|", 0), 0u);  // short: buy back
  f.hub.send(platform::Msg::ClosePosition);                           // already closing: nothing
  EXPECT_EQ(f.tradeSent().size(), 1u);
  f.hub.send(platform::Msg::CloseAllPositions);
  auto sent = f.tradeSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].rfind("neworder@CLN6||2|S|M|", 0), 0u);
  EXPECT_EQ(sent[2].rfind("neworder@SIN6||4|S|M|", 0), 0u);
  EXPECT_EQ(f.questions, std::vector<std::string>{"确定要全部平仓吗？共 2 个持仓。"});
  for (const auto& p : f.desk.tables().positions()) EXPECT_TRUE(p.closing) << p.code;
  auto rows = f.panel.of(1324);
  EXPECT_NE(rows.back().find("(平仓中)"), std::string::npos);
  // The fill of the gold close ends its mark and rewrites its row.
  std::string cid = f.desk.tables().positions()[1].closeReference;
  // The fill is matched by the closeReference stored when the close was sent. It clears the mark
  // and redraws the gold row without "(平仓中)".
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{cid, "1", "77", "Filled", "", "1300", ""});
  EXPECT_FALSE(f.desk.tables().positions()[1].closing);
  EXPECT_EQ(f.panel.of(1324).back(), "4 1 黄金2608,GCQ6,卖,1,1300.00,-0.5,美元");
}

// With the answer set to no, both questions are still asked. Nothing is sent, and the desk is Idle
// afterwards.
TEST(OrderEntry, ConfirmationRefusedSendsNothing) {
  DeskFixture f;
  f.answer = false;
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44", "1", "USD"});
  f.hub.send(platform::Msg::CloseAllPositions);
  OrderRow working;
  working[OrderRow::kStatus] = "已提交";
  working[OrderRow::kOrderId] = "5";
  f.hub.send(platform::Msg::CancelAllOrders, std::vector<OrderRow>{working});
  EXPECT_EQ(f.questions.size(), 2u);
  EXPECT_EQ(f.questions[1], "确定要撤销全部委托吗？共 1 笔委托。");
  EXPECT_TRUE(f.tradeSent().empty());
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
}

// With nothing selected, the desk passes through Cancel and back to Idle silently. A filled order
// cannot be queued. A submitted one is sent as "cancleorder@" plus its id, and the desk stays in
// Cancel until its reply arrives.
TEST(OrderEntry, CancelOneNeedsASubmittedSelection) {
  DeskFixture f;
  f.hub.send(platform::Msg::CancelSelectedOrder);  // nothing selected: flickers to Cancel and back
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  EXPECT_TRUE(f.tradeSent().empty());
  EXPECT_TRUE(f.box.shown.empty());

  OrderRow row;
  row[OrderRow::kStatus] = "已成交";
  row[OrderRow::kOrderId] = "41";
  f.hub.send(platform::Msg::SelectOrderForCancel, row);
  EXPECT_TRUE(f.desk.entry().cancelQueue().empty());
  row[OrderRow::kStatus] = "已提交";
  f.hub.send(platform::Msg::SelectOrderForCancel, row);
  f.hub.send(platform::Msg::CancelSelectedOrder);
  EXPECT_EQ(f.tradeSent(), std::vector<std::string>{"cancleorder@41"});
  EXPECT_EQ(f.busy.state(), DeskState::Cancel);
  EXPECT_EQ(f.replySlots.orderReplyMessage.load(), 11093);
  f.hub.send(platform::Msg::CancelOrderReply, gateway::OrderInfo{"", "0", "41", "Cancelled", "", "", ""});
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  EXPECT_TRUE(f.desk.entry().cancelQueue().empty());
}

// With confirm cleared, no question is asked. The filled order 11 is skipped. Each reply sends the
// next cancel and resets the tick count to 0, so three working orders give three sends and then
// Idle.
TEST(OrderEntry, CancelAllSendsOneCancelPerReplyWithAFreshTimeout) {
  DeskFixture f;
  f.desk.context().confirm = nullptr;
  std::vector<OrderRow> rows(4);
  const char* states[] = {"已提交", "已成交", "已提交", "已提交"};
  for (int i = 0; i < 4; ++i) {
    rows[static_cast<std::size_t>(i)][OrderRow::kStatus] = states[i];
    rows[static_cast<std::size_t>(i)][OrderRow::kOrderId] = std::to_string(10 + i);
  }
  f.hub.send(platform::Msg::CancelAllOrders, rows);
  EXPECT_EQ(f.tradeSent(), std::vector<std::string>{"cancleorder@10"});
  EXPECT_EQ(f.busy.state(), DeskState::CancelAll);
  f.busy.countTick();
  f.busy.countTick();
  f.hub.send(platform::Msg::CancelAllReply, gateway::OrderInfo{"", "0", "10", "Cancelled", "", "", ""});
  EXPECT_EQ(f.tradeSent(), (std::vector<std::string>{"cancleorder@10", "cancleorder@12"}));
  EXPECT_EQ(f.busy.ticks(), 0);
  f.hub.send(platform::Msg::CancelAllReply, gateway::OrderInfo{"", "0", "12", "Cancelled", "", "", ""});
  f.hub.send(platform::Msg::CancelAllReply, gateway::OrderInfo{"", "0", "13", "Cancelled", "", "", ""});
  EXPECT_EQ(f.tradeSent().size(), 3u);
  EXPECT_EQ(f.busy.state(), DeskState::Idle);

  // None of the rows is working: nothing is sent, the desk is idle again.
  f.hub.send(platform::Msg::CancelAllOrders, std::vector<OrderRow>{rows[1]});
  EXPECT_EQ(f.tradeSent().size(), 3u);
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
}

// There is one info per selection. boardChanged is 0 only when the same code repeats. Empty and
// unknown codes give blank info with "---" prices and precision 0, and the host keeps the last
// info.
TEST(OrderEntry, ContractInfoForTheBoardSelection) {
  DeskFixture f;
  f.desk.onBoardSelection("SIN6");
  f.desk.onBoardSelection("SIN6");
  f.desk.onBoardSelection("CLN6");
  f.desk.onBoardSelection("");
  f.desk.onBoardSelection("NOPE");
  ASSERT_EQ(f.panel.infos.size(), 5u);
  const auto& si = f.panel.infos[0];
  EXPECT_EQ(si.name, "白银2607(主力)");
  EXPECT_EQ(si.lotText, "1");
  EXPECT_EQ(si.boardChanged, 1);
  EXPECT_EQ(si.last, "18.505");
  EXPECT_EQ(si.precision, 3);
  EXPECT_EQ(si.tickText, "0.005");
  EXPECT_EQ(f.panel.infos[1].boardChanged, 0);  // same board
  EXPECT_EQ(f.panel.infos[2].boardChanged, 1);  // another board
  for (std::size_t i : {3u, 4u}) {
    const auto& empty = f.panel.infos[i];
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.lotText, "");
    EXPECT_EQ(empty.boardChanged, 1);
    EXPECT_EQ(empty.lot, 0);
    EXPECT_EQ(empty.bid, "---");
    EXPECT_EQ(empty.ask, "---");
    EXPECT_EQ(empty.one, 1);
    EXPECT_EQ(empty.precision, 0);
  }
  EXPECT_EQ(f.host.contractInfo().bid, "---");
}

// Only a pick naming a stored contract reaches the charts. An unknown code, or a record without
// commas, adds nothing.
TEST(OrderEntry, APickOfAStoredContractShowsItInTheCharts) {
  DeskFixture f;
  f.hub.send(platform::Msg::ContractPick, PanelCommandRecord{{"黄金2608(主力),GCQ6,x"}});
  f.hub.send(platform::Msg::ContractPick, PanelCommandRecord{{"无,NOPE,x"}});
  f.hub.send(platform::Msg::ContractPick, PanelCommandRecord{{"空"}});
  EXPECT_EQ(f.chartContracts, std::vector<std::string>{"GCQ6"});
}

// While askClose returns no choice, nothing is sent and no mark is set. A quantity outside 1 to 5
// and a price off the 0.01 tick are refused before anything goes out. A valid limit choice is sent
// and marks the position.
TEST(OrderEntry, CloseAsksHowManyAndAtWhichPriceFirst) {
  DeskFixture f;
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "1", "5", "44", "1", "USD"});
  f.hub.send(platform::Msg::ContractPick, PanelCommandRecord{{"原油2607(主力),CLN6,x"}});
  std::vector<ClosePrompt> prompts;
  std::optional<CloseChoice> answer;
  f.desk.context().askClose = [&](const ClosePrompt& p) {
    prompts.push_back(p);
    return answer;
  };
  // Cancelled: nothing sent, nothing marked.
  f.hub.send(platform::Msg::ClosePosition);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].quantity, "5");
  EXPECT_EQ(prompts[0].side, "卖");
  EXPECT_EQ(prompts[0].last, "44.95");
  EXPECT_EQ(prompts[0].tick, "0.01");
  EXPECT_TRUE(f.tradeSent().empty());
  EXPECT_FALSE(f.desk.tables().positions()[0].closing);
  // Refused answers, then 2 of the short 5 bought back at a limit.
  for (const CloseChoice& bad : {CloseChoice{"6", ""}, CloseChoice{"0", ""}, CloseChoice{"2", "44.955"}}) {
    answer = bad;
    f.hub.send(platform::Msg::ClosePosition);
  }
  EXPECT_EQ(f.box.shown, (std::vector<std::string>{"平仓数量必须在 1 到 5 之间！", "平仓数量必须在 1 到 5 之间！",
                                                   "您输入的价格不是最小变动价格的整数倍，最小变动价格为: 0.01 ！"}));
  EXPECT_TRUE(f.tradeSent().empty());
  answer = CloseChoice{"2", "44.90"};
  f.hub.send(platform::Msg::ClosePosition);
  ASSERT_EQ(f.tradeSent().size(), 1u);
  EXPECT_EQ(f.tradeSent()[0].rfind("neworder@CLN6|44.90|2|B|L|", 0), 0u) << f.tradeSent()[0];
  EXPECT_TRUE(f.desk.tables().positions()[0].closing);
  // The default answer of the window: everything at market.
  DeskFixture g;
  g.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "3", "44", "1", "USD"});
  // An empty price in the choice closes at market, as the M code in the sent line shows. A return
  // value of 0 goes with the order being sent.
  EXPECT_EQ(g.desk.entry().closePositionWith("CLN6", CloseChoice{"3", ""}), 0);
  EXPECT_EQ(g.tradeSent()[0].rfind("neworder@CLN6||3|S|M|", 0), 0u);
}
