/*
 * Tests the gateway decoders. Each one turns one text message of '@'-separated records into a list
 * of steps, which describe() renders as strings such as "state(3,1)" and payload<T>(steps, i)
 * reads back as a typed record. decodeTradeMessage also takes the connection state, because
 * whether a login status gives steps depends on it, and the parameterized table pairs status texts
 * with states. Further tests check that tagged fields land by tag in any order, that short or
 * malformed records are dropped or give empty records, and that keywords inside values never
 * change a record's kind. The customer-order and client-list decoders are checked the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/client_list_decoder.h"
#include "client/gateway/decoders/customer_order_decoder.h"
#include "client/gateway/decoders/trade_decoder.h"
#include "tests/support/decoder_steps_text.h"

using namespace velmora::gateway;
using velmora::platform::Msg;
using velmora::platform::toInt;

namespace {

using velmora::testing::describe;
using velmora::testing::payload;

// One table row: the message text, the connection state passed to the decoder, and the described
// steps expected, empty when the text should give nothing.
struct StatusCase {
  std::string text;
  int state;
  std::vector<std::string> steps;
};

// Test names show the case, not the bytes of the record.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.text;
}

}  // namespace

class TradeStatusTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(TradeStatusTable, StatusTextsDecideBeforeAnyReply) {
  EXPECT_EQ(describe(decodeTradeMessage(GetParam().text, GetParam().state)), GetParam().steps);
}

// From the rows: status 1 gives the state and reply steps from kConnecting or kLost, and nothing
// from kLoggedIn; status -1 gives nothing; status -2 gives one step, 11120. The rows holding
// several records show that each record is decided separately and the steps keep message order.
INSTANTIATE_TEST_SUITE_P(
    TradeDecoder, TradeStatusTable,
    ::testing::Values(StatusCase{"loginresult@status:1#name:u1#@", kConnecting, {"state(3,1)", "11102(3,1)"}},
                      StatusCase{"loginresult@status:1#name:u1#@", kLoggedIn, {}},
                      StatusCase{"loginresult@status:1#name:u1#@", kLost, {"state(3,1)", "11102(3,1)"}},
                      StatusCase{"loginresult@status:-1#@", kLost, {}},
                      StatusCase{"loginresult@status:-2#@", kLoggedIn, {"11120(0,0)"}},
                      StatusCase{"SameLogin@#@", kLoggedIn, {"forcedLogout"}},
                      // a status text decides its own reply only; the replies behind it count too
                      StatusCase{"loginresult@status:-1#@OrderInfo@#cid:1#@", kLoggedIn, {"orderReply(0,0):OrderInfo"}},
                      StatusCase{"loginresult@status:1#name:u1#@OrderInfo@#cid:1#@loginresult@status:1#name:u1#@",
                                 kLost,
                                 {"state(3,1)", "11102(3,1)", "orderReply(0,0):OrderInfo"}},
                      StatusCase{"OrderInfo@#cid:1#@SameLogin#@loginresult@status:1#name:u1#@",
                                 kLoggedIn,
                                 {"orderReply(0,0):OrderInfo", "forcedLogout", "state(3,1)", "11102(3,1)"}}));

// The tags come in an order unlike OrderInfo's members, and the expected record lists them in
// member order (fnum "2" second, oid "9" third), so a reader that went by position would fail
// here.
TEST(TradeDecoder, OrderInfoFieldsLandByTagWhateverTheirOrder) {
  auto steps =
      decodeTradeMessage("OrderInfo@#cid:17#oid:9#st:Filled#fnum:2#ps:200#mg:1.5#ot:2016-05-04 10:00:01#@", kLoggedIn);
  ASSERT_EQ(describe(steps), std::vector<std::string>{"orderReply(0,0):OrderInfo"});
  EXPECT_EQ(payload<OrderInfo>(steps, 0), (OrderInfo{"17", "2", "9", "Filled", "1.5", "200", "2016-05-04 10:00:01"}));
}

// An unknown tag such as "bogus" is skipped, not treated as an error, and a record with no fields
// still gives a step whose record is all empty.
TEST(TradeDecoder, RepliesInOneMessageAreDecodedInOrderAndMissingTagsStayEmpty) {
  auto steps = decodeTradeMessage(
      "OrderInfo@#cid:1#st:Submitted#@OrderInfo@#cid:2#st:Filled#fnum:3#bogus:x#@OrderInfo@#@", kLoggedIn);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(payload<OrderInfo>(steps, 0), (OrderInfo{"1", "", "", "Submitted", "", "", ""}));
  EXPECT_EQ(payload<OrderInfo>(steps, 1), (OrderInfo{"2", "3", "", "Filled", "", "", ""}));
  EXPECT_EQ(payload<OrderInfo>(steps, 2), OrderInfo{});  // a bare tag still reports (all fields empty)
}

// rs is not among the seven values the braces set, so it is assigned afterwards; the second record
// shows rs stays empty when it is not sent.
TEST(TradeDecoder, RefusalReasonIsReadWhenSentAndEmptyOtherwise) {
  auto steps = decodeTradeMessage(
      "OrderInfo@#cid:5#oid:8#st:Inactive#rs:可用资金不足#@OrderInfo@#cid:6#oid:9#st:Inactive#@", kLoggedIn);
  ASSERT_EQ(steps.size(), 2u);
  OrderInfo refused{"5", "", "8", "Inactive", "", "", ""};
  refused.rs = "可用资金不足";
  EXPECT_EQ(payload<OrderInfo>(steps, 0), refused);
  EXPECT_EQ(payload<OrderInfo>(steps, 1), (OrderInfo{"6", "", "9", "Inactive", "", "", ""}));
}

// Traced: "SMART CL" loses its "SMART " prefix, the empty name is filled from the code, and
// multiplier 0.5 becomes "1" while 100 is kept. The third record has five '#' parts, so it gives
// no step.
TEST(TradeDecoder, PositionsDropSmartFillTheNameAndRaiseSmallMultipliers) {
  auto steps = decodeTradeMessage(
      "PositionResult@[SMART CL|#BUY#2#45.10#0.5#USD]#@"
      "PositionResult@[GC|黄金|COMEX#SELL#1#1200.5#100#USD]#@"
      "PositionResult@[SI|白银#BUY#1#15.2#5000]#@",  // five parts: skipped
      kLoggedIn);
  ASSERT_EQ(describe(steps), (std::vector<std::string>{"11103(0,0):PositionResult", "11103(0,0):PositionResult"}));
  EXPECT_EQ(payload<PositionResult>(steps, 0), (PositionResult{"CL", "CL", "", "BUY", "2", "45.10", "1", "USD"}));
  EXPECT_EQ(payload<PositionResult>(steps, 1),
            (PositionResult{"GC", "黄金", "COMEX", "SELL", "1", "1200.5", "100", "USD"}));
}

// The second record has only five figures, so only the first gives a Summary step.
TEST(TradeDecoder, SummaryNeedsSixFigures) {
  auto steps = decodeTradeMessage("SummaryResult@100000#5000#4000#95000#94000#0#@SummaryResult@1#2#3#4#5#@", kLoggedIn);
  ASSERT_EQ(describe(steps), std::vector<std::string>{"11104(0,0):Summary"});
  EXPECT_EQ(payload<SummaryResult>(steps, 0), (SummaryResult{"100000", "5000", "4000", "95000", "94000", "0"}));
}

// A reply is what its first word says; values (which may echo a customer's
// texts) never make it another kind or add records.
TEST(TradeDecoder, KeywordsInValuesDecideNothing) {
  // The state is kLost, where a login status 1 would give state steps; "status:1" sits inside the
  // ot value, which runs up to the next '#', so it gives none. The third record's first word
  // matches no kind, so it gives no step.
  auto steps = decodeTradeMessage(
      "OrderInfo@#cid:SameLogin#st:PositionResult#ot:SummaryResult status:1#name:x#@"
      "PositionResult@[SameLogin|OrderInfo|SummaryResult#0#1#2#3#USD]#@"
      "OrderInfo PositionResult SummaryResult@[A|B|C#1#2#3#4#5]#cid:5#@",
      kLost);
  ASSERT_EQ(describe(steps), (std::vector<std::string>{"orderReply(0,0):OrderInfo", "11103(0,0):PositionResult"}));
  EXPECT_EQ(payload<OrderInfo>(steps, 0),
            (OrderInfo{"SameLogin", "", "", "PositionResult", "", "", "SummaryResult status:1"}));
  EXPECT_EQ(payload<PositionResult>(steps, 1).code, "SameLogin");
}

// Each text may give one empty record at most; never more steps than that.
TEST(TradeDecoder, BrokenTextsGiveNothingOrEmptyRecordsNeverMore) {
  for (std::string text : {"", "#@", "#@#@", "[[[]]]", "PositionResult@[", "PositionResult@]]]]", "SummaryResult@#@",
                           "hello@world", "OrderInfo"}) {
    auto steps = decodeTradeMessage(text, kLoggedIn);
    EXPECT_LE(steps.size(), 1u) << text;
  }
}

// Tags again arrive out of member order, and the second record carries only cid, leaving every
// other column empty.
TEST(CustomerOrderDecoder, OrderReportsBecomeRowsByTag) {
  auto steps = decodeCustomerOrderMessage(
      "OrderInfo@#clientname:张三#cid:17#fnum:2#mg:1.5#oid:9#ps:90#st:Filled#ty:LMT#an:BUY#ot:2016-05-04 "
      "10:00:01#cn:CL#qy:2#op:45.00#@OrderInfo@#cid:18#@",
      kLoggedIn);
  ASSERT_EQ(describe(steps), (std::vector<std::string>{"11115(0,0):UserOrderRow", "11115(0,0):UserOrderRow"}));
  EXPECT_EQ(payload<UserOrderRow>(steps, 0), (UserOrderRow{"张三", "17", "2", "1.5", "9", "90", "Filled", "LMT", "BUY",
                                                           "2016-05-04 10:00:01", "CL", "2", "45.00"}));
  EXPECT_EQ(payload<UserOrderRow>(steps, 1).cid, "18");
  EXPECT_EQ(payload<UserOrderRow>(steps, 1).clientName, "");
}

// Here login steps carry 5 where the trade decoder's carry 3, status -2 gives nothing instead of
// an 11120 step, and "SameLogin#@" with no '@' after the word still forces a logout.
TEST(CustomerOrderDecoder, StatusTextsAsRoleFiveWithoutVersionHandling) {
  EXPECT_EQ(describe(decodeCustomerOrderMessage("loginresult@status:1#name:u#@", kConnecting)),
            (std::vector<std::string>{"state(5,1)", "11102(5,1)"}));
  EXPECT_TRUE(decodeCustomerOrderMessage("loginresult@status:1#name:u#@", kLoggedIn).empty());
  EXPECT_EQ(describe(decodeCustomerOrderMessage("SameLogin#@", kLoggedIn)), std::vector<std::string>{"forcedLogout"});
  EXPECT_TRUE(decodeCustomerOrderMessage("loginresult@status:-2#@", kLoggedIn).empty());
  EXPECT_TRUE(decodeCustomerOrderMessage("loginresult@status:-1#@", kLoggedIn).empty());
}

// These records have no '#' after '@' yet still parse, and a cn value spelling another kind or a
// status stays plain data.
TEST(CustomerOrderDecoder, ACustomersOrderCodeNeverLogsTheOperatorOut) {
  for (std::string code : {"SameLogin", "status:-2", "PositionResult"}) {
    auto steps =
        decodeCustomerOrderMessage("OrderInfo@clientname:demo#cid:1#st:Inactive#cn:" + code + "#qy:1#@", kLoggedIn);
    ASSERT_EQ(describe(steps), std::vector<std::string>{"11115(0,0):UserOrderRow"}) << code;
    EXPECT_EQ(payload<UserOrderRow>(steps, 0).st, "Inactive") << code;
  }
  EXPECT_EQ(payload<UserOrderRow>(decodeCustomerOrderMessage("OrderInfo@cid:1#cn:SameLogin#@", kLoggedIn), 0).cn,
            "SameLogin");
}

// Entries with fewer than nine '#' parts, and empty brackets, are dropped; longer ones are kept.
// Only the first two parts of each kept entry reach the text.
TEST(ClientListDecoder, KeepsNameAndIdOfCompleteEntriesOnly) {
  auto steps =
      decodeClientListMessage("ClientResult@[张三#1001#a#b#c#d#e#f#g][short#1#2][][李四#1002#a#b#c#d#e#f#g#extra]#@");
  ASSERT_EQ(describe(steps), std::vector<std::string>{"11116(0,0):Clients"});
  EXPECT_EQ(payload<CustomerListText>(steps, 0).text, "[张三#1001][李四#1002]");

  // An empty list is still sent; a re-login only sets the state.
  EXPECT_EQ(payload<CustomerListText>(decodeClientListMessage("ClientResult@#@"), 0).text, "");
  // A login status gives only the state step here, with no reply step.
  EXPECT_EQ(describe(decodeClientListMessage("loginresult@status:1#name:op#@")),
            std::vector<std::string>{"state(6,1)"});
  EXPECT_TRUE(decodeClientListMessage("OrderInfo@#cid:1#@").empty());
  // a nickname naming another kind is still a name
  EXPECT_EQ(payload<CustomerListText>(decodeClientListMessage("ClientResult@[a#SameLogin#c#d#e#f#g#h#i]#@"), 0).text,
            "[a#SameLogin]");
  // A tag value naming ClientResult inside an OrderInfo record gives no client list.
  EXPECT_TRUE(decodeClientListMessage("OrderInfo@cn:ClientResult#@").empty());
}
