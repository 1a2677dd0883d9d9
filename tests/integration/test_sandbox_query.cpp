// The sandbox's query server: paged order lists, positions, summary and the
// password change, in literal wire texts ("^^N~~" frames on this server).
#include <gtest/gtest.h>

#include <ctime>

#include "tests/integration/test_sandbox_wire.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing::wire {
namespace {

// The date is read from local time at each call. The 16-byte buffer holds "%Y%m%d" (8 characters)
// and "%Y-%m-%d" (10) with the terminator.
std::string today(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// The bracket items of an order-list reply, each split at "#".
std::vector<std::vector<std::string>> items(const std::string& reply) {
  std::vector<std::vector<std::string>> out;
  std::size_t at = 0;
  while ((at = reply.find('[', at)) != std::string::npos) {
    std::size_t end = reply.find(']', at);
    out.push_back(split(reply.substr(at + 1, end - at - 1), '#'));
    at = end;
  }
  return out;
}

// SetUp fixes CLN6 at 45.00 so that fills land at known prices, then opens a trade and a query
// connection from one demo login.
class SandboxQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.started);
    run.sandbox.admin("price CLN6 45.00");
    login = gatewayLogin(run.ports.gateway, "demo", "demo123");
    trade = assigned(run.ports.trade, "demo", "demo123", login);
    query = assigned(run.ports.query, "demo", "demo123", login);
  }

  // Sends one request and returns the payload of the one frame it brings.
  std::string ask(const std::string& request) {
    // Clearing first makes the frames after the send belong to this request alone. Exactly one
    // frame is expected, and an empty string is returned when none came.
    query->clear();
    query->send(request);
    EXPECT_TRUE(eventually([&] {
      query->pump(2ms);
      return !query->frames().empty();
    })) << request;
    auto frames = query->frames();
    EXPECT_EQ(frames.size(), 1u) << request;
    return frames.empty() ? std::string() : frames.front();
  }

  // The helper waits for the cid to be echoed, then for a report of that cid in finalState. A
  // failed ASSERT here leaves only place(); the calling test goes on.
  void place(const std::string& request, const std::string& cid, const std::string& finalState) {
    trade->send(request);
    ASSERT_TRUE(trade->waitFor("cid:" + cid + "#")) << request;
    ASSERT_TRUE(eventually([&] {
      trade->pump(2ms);
      for (const auto& info : orderInfos(trade->text())) {
        if (tagValue(info, "cid") == cid && tagValue(info, "st") == finalState) return true;
      }
      return false;
    })) << request;
  }

  SandboxRun run;
  Login login;
  std::unique_ptr<WireClient> trade;
  std::unique_ptr<WireClient> query;
};

TEST_F(SandboxQuery, EmptyAccountAnswersWithTheEndMarksOnly) {
  EXPECT_EQ(ask("queryposition@"), "PositionResult@#@");
  EXPECT_EQ(ask("querystateorders@2#1#"), "SubmittedOrdersResult@#@");
  // The summary is six figures ending in -1, with the starting balance 1000000.00 in four places
  // and no margin used.
  EXPECT_EQ(ask("querysummary@"), "SummaryResult@1000000.00#0.00#0.00#1000000.00#1000000.00#-1#@");
}

TEST_F(SandboxQuery, WorkingOrdersArePagedTenAPageNewestFirst) {
  // The 23 limit buys are priced from 20.00 to 42.00, all below 45.00, so every one stays
  // Submitted.
  for (int i = 0; i < 23; ++i) {
    std::string cid = std::to_string(9100 + i);
    place("neworder@CLN6|" + std::to_string(20 + i) + ".00|1|B|L|" + cid + "|", cid, "Submitted");
  }
  std::vector<std::string> ids;
  for (int page = 1; page <= 4; ++page) {
    std::string reply = ask("querystateorders@2#" + std::to_string(page) + "#");
    ASSERT_TRUE(reply.starts_with("SubmittedOrdersResult@")) << reply;
    ASSERT_TRUE(reply.ends_with("]#@") || reply == "SubmittedOrdersResult@#@") << reply;
    auto list = items(reply);
    // Ten a page gives 10, 10 and 3 items. Page 4 is the empty reply, which the end check accepts.
    EXPECT_EQ(list.size(), std::vector<std::size_t>({10, 10, 3, 0})[static_cast<std::size_t>(page - 1)]);
    for (const auto& item : list) {
      ASSERT_EQ(item.size(), 12u);  // code|name|exchange and eleven more: fourteen fields
      ids.push_back(item[1]);
    }
  }
  ASSERT_EQ(ids.size(), 23u);
  // Field 1 must fall strictly from item to item across all pages.
  EXPECT_TRUE(
      std::is_sorted(ids.begin(), ids.end(), [](const auto& a, const auto& b) { return std::stol(a) > std::stol(b); }));

  // The first item is the last order placed, field by field.
  auto first = items(ask("querystateorders@2#1#")).front();
  EXPECT_EQ(split(first[0], '|'), (std::vector<std::string>{"CLN6", "原油2607(主力)", "NYMEX"}));
  EXPECT_EQ(first[2], "0");      // buy
  // 42.00 is 20 + 22, the price of the last of the 23 orders.
  EXPECT_EQ(first[3], "42.00");  // order price
  EXPECT_EQ(first[4], "1");
  EXPECT_EQ(first[5], today("%Y%m%d"));
  EXPECT_TRUE(std::regex_match(first[6], std::regex(R"(\d\d:\d\d:\d\d)")));
  EXPECT_EQ(first[7], "0.00");  // filled value
  EXPECT_EQ(first[9], "1");     // limit
  EXPECT_EQ(first[10], "0");    // filled
  EXPECT_EQ(first[11], "S");    // Submitted
}

TEST_F(SandboxQuery, KindsSeparateFilledWorkingAndCancelledOrders) {
  place("neworder@CLN6||2|B|M|9201|", "9201", "Filled");
  place("neworder@CLN6|40.00|1|B|L|9202|", "9202", "Submitted");
  place("neworder@CLN6|41.00|1|B|L|9203|", "9203", "Submitted");
  std::string cancelled;
  for (const auto& info : orderInfos(trade->text())) {
    if (tagValue(info, "cid") == "9203") cancelled = tagValue(info, "oid");
  }
  // Order 9203 is cancelled through the oid its report carried. 9204 names an unknown contract and
  // ends Inactive.
  trade->send("cancleorder@" + cancelled);
  ASSERT_TRUE(trade->waitFor("st:Cancelled"));
  place("neworder@XXXX||1|B|M|9204|", "9204", "Inactive");

  auto letters = [&](const std::string& reply) {
    std::string out;
    for (const auto& item : items(reply)) out += item.back();
    return out;
  };
  EXPECT_EQ(letters(ask("querystateorders@1#1#")), "F");
  EXPECT_EQ(letters(ask("querystateorders@2#1#")), "S");
  // Kind 1 lists filled orders, kind 2 working ones, and kind 3 inactive and cancelled ones
  // together. With the newest first, the later 9204 gives "I" before the cancelled 9203's "C".
  EXPECT_EQ(letters(ask("querystateorders@3#1#")), "IC");
  std::string date = today("%Y-%m-%d");
  EXPECT_EQ(letters(ask("querydateorders@1#" + date + "#" + date + "#1#")), "F");
  EXPECT_EQ(letters(ask("querydateorders@3#2000-01-01#2000-01-02#1#")), "");
  // An unknown kind gets the empty reply.
  EXPECT_EQ(ask("querystateorders@7#1#"), "SubmittedOrdersResult@#@");

  auto filled = items(ask("querystateorders@1#1#")).front();
  EXPECT_EQ(filled[7], "90.02");  // 2 at the ask 45.01
  EXPECT_EQ(filled[8], "5.00");   // fee
  EXPECT_EQ(filled[9], "0");      // market
  EXPECT_EQ(filled[10], "2");

  std::string positions = ask("queryposition@");
  // The two filled lots show as one position at the 45.01 fill price.
  EXPECT_EQ(positions, "PositionResult@[CLN6|原油2607(主力)|NYMEX#0#2#45.0100#1000#USD]#@");
  // 14 is the length of "SummaryResult@".
  auto summary = split(ask("querysummary@").substr(14), '#');
  EXPECT_EQ(summary.size(), 7u);  // six figures and the "@" behind the last "#"
  EXPECT_EQ(summary[5], "-1");
}

TEST(SandboxPassword, ChangeIsCheckedAnsweredAndKeptAcrossARestart) {
  // The temporary directory is handed to both runs. The second run must find the changed password
  // that the first one wrote there.
  TempDir dir;
  {
    SandboxRun run(dir.path());
    Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
    auto query = assigned(run.ports.query, "demo", "demo123", login);
    auto answer = [&](const std::string& request) {
      query->clear();
      query->send(request);
      EXPECT_TRUE(eventually([&] {
        query->pump(2ms);
        return !query->frames().empty();
      }));
      return query->frames().front();
    };
    std::string current = md5("demo123");
    std::string next = md5("newpass1");
    // A wrong current digest gives -2, a malformed new digest gives -1, and a valid change gives
    // 1.
    EXPECT_EQ(answer("editpwd@" + md5("wrong") + "#" + next + "#"), "EditPwdResult@-2#@");
    EXPECT_EQ(answer("editpwd@" + current + "#not-a-digest#"), "EditPwdResult@-1#@");
    EXPECT_EQ(answer("editpwd@" + current + "#" + next + "#"), "EditPwdResult@1#@");
    // Once changed, the old password is refused at the gateway and the new one accepted.
    EXPECT_EQ(gatewayLogin(run.ports.gateway, "demo", "demo123").reply, "loginresult@status:-1#@");
    EXPECT_TRUE(gatewayLogin(run.ports.gateway, "demo", "newpass1").reply.starts_with("loginresult@status:1#"));
  }
  // The first run has ended by now, and the file holds demo's record with the new digest.
  EXPECT_NE(dir.read("accounts.txt").find("customer|demo|演示客户|" + md5("newpass1") + "\n"), std::string::npos);
  SandboxRun again(dir.path());
  EXPECT_TRUE(gatewayLogin(again.ports.gateway, "demo", "newpass1").reply.starts_with("loginresult@status:1#"));
  // After the restart the new password still works, and another account keeps its own password.
  EXPECT_TRUE(gatewayLogin(again.ports.gateway, "张三", "demo123").reply.starts_with("loginresult@status:1#"));
}

}  // namespace
}  // namespace velmora::testing::wire
