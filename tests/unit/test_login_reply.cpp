/*
 * Checks that parseLoginReply turns a login reply text into tags and six per-type server lists,
 * and that applyLoginReply writes such a reply into the user profile. The record helper builds one
 * ten-field server record, and accepted wraps records in a status 1 reply with fixed tag values
 * that the tests compare against. A reply that is not accepted leaves every list empty. The apply
 * test uses UserProfile::instance(), so its three steps build on each other in order.
 */
#include <gtest/gtest.h>

#include "client/gateway/login_reply.h"
#include "client/gateway/user_profile.h"

using namespace velmora::gateway;

namespace {

// Ten "|"-fields: role, two texts, host, port, text, type, two texts, range.
std::string record(const std::string& role, const std::string& type, const std::string& host = "127.0.0.1",
                   const std::string& port = "17001") {
  // The range field is "R" followed by the type, so a type "3" record gets range "R3". The type is
  // the seventh field, and host and port are the fourth and fifth.
  return role + "|a|b|" + host + "|" + port + "|c|" + type + "|d|e|R" + type;
}

// Tags after the "@" are split by "#", and records are joined by "&". An empty servers string
// still yields a markserver tag, which the table expects to be unreadable.
std::string accepted(const std::string& servers) {
  return "loginresult@status:1#mark:MK9#code:C77#trademark:TM#loginrange:LR#nikename:张三#markserver:" + servers +
         "&#@";
}

}  // namespace

// One record per type 1 to 6, so every list holds exactly one entry. List i holds type i+1, which
// is why the type 3 record is at index 2.
TEST(LoginReply, AcceptedReplyFillsTagsAndLists) {
  LoginReply reply;
  std::string text =
      accepted(record("CL", "1") + "&" + record("CL", "2") + "&" + record("TRADE", "3", "10.0.0.3") + "&" +
               record("QUERY", "4") + "&" + record("PROXYTRADE", "5") + "&" + record("PROXYQUERY", "6"));
  ASSERT_EQ(parseLoginReply(text, reply), kLoginAccepted);
  EXPECT_EQ(reply.mark, "MK9");
  EXPECT_EQ(reply.code, "C77");
  EXPECT_EQ(reply.trademark, "TM");
  EXPECT_EQ(reply.loginRange, "LR");
  EXPECT_EQ(reply.nickname, "张三");
  for (const auto& list : reply.serverLists) ASSERT_EQ(list.size(), 1u);
  const ServerRecord& market = reply.serverLists[0][0];
  // record() gives ten fields, but the type 1 record comes back with twelve: the parser appends
  // 06:00 and 24:00, which the type 3 record below does not get.
  EXPECT_EQ(market.fields, (std::array<std::string, 12>{"CL", "a", "b", "127.0.0.1", "17001", "c", "1", "d", "e", "R1",
                                                        "06:00", "24:00"}));
  const ServerRecord& trade = reply.serverLists[2][0];
  EXPECT_EQ(trade.host(), "10.0.0.3");
  EXPECT_EQ(trade.role(), "TRADE");
  EXPECT_EQ(trade.range(), "R3");
  EXPECT_EQ(trade.windowStart(), "");  // only market data servers carry the window
}

// Records are deduplicated only on equal type and role, and extra fields are cut to ten. One
// unreadable record, a missing markserver tag, or status 0 fails the whole reply.
TEST(LoginReply, OutcomeTable) {
  struct Case {
    const char* name;
    std::string text;
    int result;
    std::vector<std::size_t> counts;  // per type 1..6 when accepted
  } cases[] = {
      {"duplicate type and role keeps the first",
       accepted(record("TRADE", "3", "first") + "&" + record("TRADE", "3", "second") + "&" + record("QUERY", "4")),
       kLoginAccepted,
       {0, 0, 1, 1, 0, 0}},
      {"same role in two types is kept",
       accepted(record("CL", "1") + "&" + record("CL", "2")),
       kLoginAccepted,
       {1, 1, 0, 0, 0, 0}},
      {"two markets of one type are kept",
       accepted(record("CL", "1") + "&" + record("GC", "1")),
       kLoginAccepted,
       {2, 0, 0, 0, 0, 0}},
      {"more than ten fields use the first ten",
       accepted(record("TRADE", "3") + "|x|y"),
       kLoginAccepted,
       {0, 0, 1, 0, 0, 0}},
      {"empty fields keep their places", accepted("TRADE||||17001||3|||"), kLoginAccepted, {0, 0, 1, 0, 0, 0}},
      {"type 7 fails the whole login", accepted(record("TRADE", "3") + "&" + record("X", "7")), kLoginUnreadable, {}},
      {"type not a number", accepted(record("TRADE", "03")), kLoginUnreadable, {}},
      {"record with nine fields", accepted(record("TRADE", "3") + "&TRADE|a|b|h|1|c|3|d|e"), kLoginUnreadable, {}},
      {"no server at all", accepted(""), kLoginUnreadable, {}},
      {"no markserver tag", "loginresult@status:1#mark:M#code:C&#@", kLoginUnreadable, {}},
      {"refusal", "loginresult@status:-1#msg:bad password&#@", kLoginRefused, {}},
      {"neither status",
       "loginresult@status:0#mark:M#markserver:" + record("TRADE", "3") + "&#@",
       kLoginUnreadable,
       {}},
      {"empty text", "", kLoginUnreadable, {}},
      {"status without @ fields", "loginresult@status:1", kLoginUnreadable, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginReply reply;
    ASSERT_EQ(parseLoginReply(c.text, reply), c.result);
    // Failure must leave nothing behind, even where earlier records in the same reply were
    // readable, as in the type 7 case.
    if (c.result != kLoginAccepted) {
      for (const auto& list : reply.serverLists) EXPECT_TRUE(list.empty());
      continue;
    }
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(reply.serverLists[i].size(), c.counts[i]) << "type " << i + 1;
  }
  // The duplicate case checks only counts; this confirms that the copy kept is the first one in
  // the text.
  LoginReply reply;
  parseLoginReply(accepted(record("TRADE", "3", "first") + "&" + record("TRADE", "3", "second")), reply);
  EXPECT_EQ(reply.serverLists[2][0].host(), "first");
}

// Tag names match whole: neither color nor marker sets anything. Code, absent from this reply,
// stays without a value.
TEST(LoginReply, UnknownTagsAreIgnoredAndTagsNeedTheirPlace) {
  LoginReply reply;
  ASSERT_EQ(parseLoginReply("loginresult@status:1#color:red#marker:x#mark:M#markserver:" + record("QUERY", "4") + "&#@",
                            reply),
            kLoginAccepted);
  EXPECT_EQ(reply.mark, "M");
  EXPECT_FALSE(reply.code.has_value());
}

// The second reply lacks code, yet code keeps C77 while the type 3 list is replaced, not merged.
// The unreadable third reply leaves mark at NEW but empties all six lists.
TEST(LoginReply, ApplyingReplacesListsAndKeepsTagsTheReplyLacks) {
  auto& profile = UserProfile::instance();
  ASSERT_EQ(applyLoginReply(accepted(record("TRADE", "3")), profile), kLoginAccepted);
  auto fields = profile.fields();
  EXPECT_EQ(fields.mark, "MK9");
  EXPECT_EQ(fields.nickname, "张三");
  EXPECT_EQ(fields.count(3), 1);

  ASSERT_EQ(applyLoginReply("loginresult@status:1#mark:NEW#markserver:" + record("QUERY", "4") + "&#@", profile),
            kLoginAccepted);
  fields = profile.fields();
  EXPECT_EQ(fields.mark, "NEW");
  EXPECT_EQ(fields.code, "C77");  // not in this reply: left as it was
  EXPECT_EQ(fields.count(3), 0);
  EXPECT_EQ(fields.count(4), 1);
  EXPECT_EQ(fields.count(7), 0);

  ASSERT_EQ(applyLoginReply(accepted(record("X", "7")), profile), kLoginUnreadable);
  fields = profile.fields();
  EXPECT_EQ(fields.mark, "NEW");
  for (int type = 1; type <= 6; ++type) EXPECT_EQ(fields.count(type), 0);
}

// Only plain digits from 1 to 65535 give a port, and a trailing carriage return is allowed. Zero,
// overflow, empty text, letters and a leading space give 0, both from portFromText and from a
// record's fifth field.
TEST(ServerRecordPort, OnlyARealPortCounts) {
  const std::pair<const char*, int> table[] = {{"17000", 17000}, {"17000\r", 17000}, {"1", 1},     {"65535", 65535},
                                               {"0", 0},         {"65536", 0},       {"-1", 0},    {"99999999999", 0},
                                               {"", 0},          {"abc", 0},         {" 17000", 0}};
  for (const auto& [text, port] : table) {
    EXPECT_EQ(velmora::gateway::portFromText(text), port) << text;
    velmora::gateway::ServerRecord record;
    record.fields[4] = text;
    EXPECT_EQ(record.portNumber(), port) << text;
  }
}
