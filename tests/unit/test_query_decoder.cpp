/*
 * Checks decodeQueryMessage, which turns one text message from the query server into the ordered
 * steps the desk must take, given the current connection state. The steps are flags, deliveries
 * with two numbers and an optional payload, tick resets and the end of the running command.
 * describe renders each step as one line, so the table compares whole sequences. payload pulls the
 * typed record out of the step at a given index so single fields can be checked. One message may
 * hold several replies, each opened by a kind word before '@', and they are decoded in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/query_decoder.h"
#include "tests/support/decoder_steps_text.h"

using namespace velmora::gateway;
using velmora::platform::toInt;
using Lines = std::vector<std::string>;

namespace {

using velmora::testing::describe;
using velmora::testing::payload;

struct QueryCase {
  const char* name;
  std::string text;
  Lines steps;
};

// gtest prints a failing parameter through this, showing the case name instead of raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << c.name;
}

// A position record holds a '|'-joined code, name and exchange, then fields split by '#'.
const std::string kCl = "[SMART CL|原油|NYMEX#BUY#2#45.10#0.5#USD]";
const std::string kGc = "[GC|黄金|COMEX#SELL#1#1200.5#100#USD]";

}  // namespace

class QuerySequenceTable : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QuerySequenceTable, DeliversAndDrivesTheDeskInOrder) {
  EXPECT_EQ(describe(decodeQueryMessage(GetParam().text, kLoggedIn)), GetParam().steps);
}

// In these sequences a position reply gives one delivery per record, each followed by a tick
// reset, plus a final empty delivery when the '#@' end mark comes. Empty or short pieces give only
// the reset, and every position case ends the command. Order replies come as one page whose second
// number counts its pieces. A summary needs six figures. Login status -1 gives nothing and -2
// gives 11120.
INSTANTIATE_TEST_SUITE_P(
    QueryDecoder, QuerySequenceTable,
    ::testing::Values(
        QueryCase{"NoPositions", "PositionResult@#@", {"flag(positions)", "positionReply(0,0)", "endDesk"}},
        QueryCase{"PositionsWithEndMark",
                  "PositionResult@" + kCl + kGc + "#@",
                  {"flag(positions)", "positionReply(0,0):PositionResult", "resetTicks",
                   "positionReply(0,0):PositionResult", "resetTicks", "positionReply(0,0)", "endDesk"}},
        QueryCase{"PositionsWithoutEndMarkStillEndTheCommand",
                  "PositionResult@" + kGc,
                  {"flag(positions)", "positionReply(0,0):PositionResult", "resetTicks", "endDesk"}},
        QueryCase{"EmptyAndShortPieces",
                  "PositionResult@[][a#b#c]" + kGc + "#@",
                  {"flag(positions)", "resetTicks", "positionReply(0,0):PositionResult", "resetTicks",
                   "positionReply(0,0)", "endDesk"}},
        QueryCase{
            "EndMarkStopsTheReply",
            "PositionResult@" + kCl + "#]" + kGc,
            {"flag(positions)", "positionReply(0,0):PositionResult", "resetTicks", "positionReply(0,0)", "endDesk"}},
        QueryCase{"NoOrders", "SubmittedOrdersResult@#@", {"flag(orders)", "orderListReply(0,0)"}},
        QueryCase{
            "OneShortOrderItem", "SubmittedOrdersResult@[a#b#c]#@", {"flag(orders)", "orderListReply(0,1):OrdersPage"}},
        QueryCase{"NoClosingBracketMeansNoItems",
                  "SubmittedOrdersResult@[a#b",
                  {"flag(orders)", "orderListReply(0,0):OrdersPage"}},
        QueryCase{
            "SummaryWithSixFigures", "SummaryResult@1#2#3#4#5#6#@", {"flag(summary)", "summaryReply(0,0):Summary"}},
        QueryCase{"SummaryWithFiveFigures", "SummaryResult@1#2#3#4#5", {"flag(summary)"}},
        QueryCase{"Executions", "ExecOrdersResult@[20160504 10:00:01#CL#2#45.00][x#y#z]#@", {"execReply(0,0):Exec"}},
        QueryCase{"PasswordVerdict", "EditPwdResult@-2#@", {"11110(0,0):Password"}},
        QueryCase{"CustomerList", "ClientResult@[a#1]#@", {"11116(0,0):Clients"}},
        QueryCase{"Outdated", "loginresult@status:-2#@", {"11120(0,0)"}},
        QueryCase{"Refused", "loginresult@status:-1#@", {}}, QueryCase{"BlanksOnly", " \r\n\t ", {}},
        QueryCase{"Unknown", "Heartbeat@#@", {}},
        // every reply of a message is decoded, in order
        QueryCase{"TwoRepliesInOneMessage",
                  "SummaryResult@1#2#3#4#5#6#@ PositionResult@#@\r\n",
                  {"flag(summary)", "summaryReply(0,0):Summary", "flag(positions)", "positionReply(0,0)", "endDesk"}},
        QueryCase{"OrdersBehindARefusal",
                  "loginresult@status:-1#@SubmittedOrdersResult@#@",
                  {"flag(orders)", "orderListReply(0,0)"}},
        // the reply's first word decides; values never do
        QueryCase{"NoKindWordNoReply", "PositionResult SummaryResult@#@", {}},
        QueryCase{"OrderCodesNamingOtherKinds",
                  "SubmittedOrdersResult@[PositionResult|SummaryResult|x#1#0#1#1#20260101#10:00:00#0#0#1#0#R]#@",
                  {"flag(orders)", "orderListReply(0,1):OrdersPage"}},
        QueryCase{"StatusTextsInValues",
                  "SubmittedOrdersResult@[status:-2|SameLogin#1#0#1#1#20260101#10:00:00#0#0#1#0#R]#@",
                  {"flag(orders)", "orderListReply(0,1):OrdersPage"}},
        QueryCase{"SummaryNamingAPosition",
                  "SummaryResult@PositionResult#2#3#4#5#6#@",
                  {"flag(summary)", "summaryReply(0,0):Summary"}}),
    [](const ::testing::TestParamInfo<QueryCase>& p) { return std::string(p.param.name); });

// Surrounding blanks and line ends are skipped. Under kLost a successful login ends any running
// command, takes initialising, clears the flags and emits state (4,1). It then starts the poll and
// announces it. Under kLoggedIn the same reply yields nothing.
TEST(QueryDecoder, LoginStartsInitialisingAndThePollOnlyOnce) {
  const std::string text = "  loginresult@status:1#name:u1#@\r\n";
  EXPECT_EQ(describe(decodeQueryMessage(text, kLost)),
            (Lines{"endDesk", "takeInit", "clearFlags", "state(4,1)", "startPoll", "11102(4,1)"}));
  EXPECT_TRUE(decodeQueryMessage(text, kLoggedIn).empty());
  // a second login reply in the same message finds the state already 1
  EXPECT_EQ(
      describe(decodeQueryMessage(text + text + "EditPwdResult@1#@", kLost)),
      (Lines{"endDesk", "takeInit", "clearFlags", "state(4,1)", "startPoll", "11102(4,1)", "11110(0,0):Password"}));
}

TEST(QueryDecoder, PositionRecordsFollowTheTradeRules) {
  // Index 1 is the delivery after the flag. The code keeps only the part after the blank ("SMART
  // CL" gives "CL"), and the fifth field 0.5 comes out as 1.
  auto steps = decodeQueryMessage("PositionResult@" + kCl + "#@", kLoggedIn);
  EXPECT_EQ(payload<PositionResult>(steps, 1),
            (PositionResult{"CL", "原油", "NYMEX", "BUY", "2", "45.10", "1", "USD"}));
}

TEST(QueryDecoder, OrderItemsKeepTheirPositionsAndLoseBlanksInDateAndTime) {
  auto steps = decodeQueryMessage(
      "SubmittedOrdersResult@[SMART CL|原油|NYMEX#9#BUY#45.00#2#2016 05 04#10: 00:01#90.2#1.5#LMT#2#F]"
      "[too#short][]"
      "[GC||#10#SELL#1200#1#20160505#09:30:00#0#0#MKT#0#S]#@",
      kLoggedIn);
  const auto& page = payload<SubmittedOrdersPage>(steps, 1);
  // The second number counts every bracketed item, the short and the empty one too: 4.
  EXPECT_EQ(std::get<Delivery>(steps[1]).lparam, 4);
  ASSERT_EQ(page.items.size(), 4u);
  EXPECT_EQ(page.items[0].s, (std::array<std::string, 14>{"CL", "原油", "NYMEX", "9", "BUY", "45.00", "2", "20160504",
                                                          "10:00:01", "90.2", "1.5", "LMT", "2", "F"}));
  // Items with too few fields stay in place as empty records, so the GC item remains fourth.
  EXPECT_EQ(page.items[1], SubmittedOrdersResult{});
  EXPECT_EQ(page.items[2], SubmittedOrdersResult{});
  EXPECT_EQ(page.items[3].s[0], "GC");
  EXPECT_EQ(page.items[3].s[1], "GC");  // empty name: the code
  EXPECT_EQ(page.items[3].s[13], "S");
}

TEST(QueryDecoder, ExecutionsSummaryPasswordAndCustomerTexts) {
  // The time stamp splits at its blank into date and time.
  auto exec = decodeQueryMessage("ExecOrdersResult@[20160504 10:00:01#CL#2#45.00]#@", kLoggedIn);
  EXPECT_EQ(payload<ExecOrdersResult>(exec, 0), (ExecOrdersResult{"20160504", "10:00:01", "CL", "2", "45.00"}));

  auto summary = decodeQueryMessage("SummaryResult@100000#5000#4000#95000#94000#3#@", kLoggedIn);
  EXPECT_EQ(payload<SummaryResult>(summary, 1), (SummaryResult{"100000", "5000", "4000", "95000", "94000", "3"}));

  struct PasswordCase {
    std::string text;
    std::string result;
  } passwords[] = {{"EditPwdResult@1#@", "1"},
                   {"EditPwdResult@-1#", "-1"},
                   {"EditPwdResult@-2", ""},
                   {"#EditPwdResult@1", ""},
                   {"EditPwdResult", ""}};
  // A verdict is taken only when the kind word opens the reply and a '#' ends the value; otherwise
  // the result stays empty.
  for (const auto& c : passwords) {
    EXPECT_EQ(payload<PasswordChangeReply>(decodeQueryMessage(c.text, kLoggedIn), 0).result, c.result) << c.text;
  }
  // The customer list passes through raw, with its brackets and the closing '#' kept.
  EXPECT_EQ(payload<CustomerListText>(decodeQueryMessage("ClientResult@[a#1][b#2]#@", kLoggedIn), 0).text,
            "[a#1][b#2]#");
}

TEST(QueryDecoder, HugeItemCountsStayLinear) {
  // Every "]" is an item; the reply is still one page with all of them.
  std::string text = "SubmittedOrdersResult@" + std::string(20000, ']') + "#@";
  auto steps = decodeQueryMessage(text, kLoggedIn);
  // All 20000 items arrive in the one page.
  EXPECT_EQ(std::get<Delivery>(steps.at(1)).lparam, 20000);
  auto positions = decodeQueryMessage("PositionResult@" + std::string(20000, '['), kLoggedIn);
  // 20000 unclosed '[' give a single tick reset and no record.
  EXPECT_EQ(describe(positions), (Lines{"flag(positions)", "resetTicks", "endDesk"}));
}
