// The password form and the history view of the panel, and the desk's
// time-out tick.
#include <gtest/gtest.h>

#include "client/desk/history_query.h"
#include "client/desk/password_change.h"
#include "tests/support/desk_fixture.h"

using namespace velmora;
using namespace velmora::desk;
using velmora::testing::DeskFixture;

// Each case trips one refusal, so the table pins down the order of the local checks. A wrong
// current password is refused even when the new pair is fine, and the length limits come before
// the repeat comparison: 21 characters with an empty repeat is refused for length. A new password
// equal to the current one is refused before the mismatched repeat is looked at. Lengths count
// bytes, so 密码1 is five bytes and too short.
TEST(PasswordChange, LocalChecksInTheirOrder) {
  struct Case {
    std::string current;
    std::string next;
    std::string repeat;
    std::string refusal;  // "" passes
  } cases[] = {
      {"wrong", "abcdef", "abcdef", "当前密码不正确！"},
      {"demo123", "", "", "新密码不能为空！"},
      {"demo123", "abcde", "abcde", "新密码长度不能小于 6 位！"},
      {"demo123", "abcdef", "abcdef", ""},
      {"demo123", "密码12", "密码12", ""},  // six GBK bytes
      {"demo123", "密码1", "密码1", "新密码长度不能小于 6 位！"},
      {"demo123", std::string(21, 'a'), "", "新密码长度不能大于 20 位！"},
      {"demo123", std::string(20, 'a'), std::string(20, 'a'), ""},
      {"demo123", "demo123", "other", "新密码与当前密码相同！"},
      {"demo123", "abcdef", "abcdeg", "两次输入的新密码不一致！"},
  };
  for (const auto& c : cases) {
    // The first argument is the stored password and c.current is what was typed. An empty optional
    // means the entry passes, and value_or maps it to the table's empty refusal.
    auto refusal = passwordEntryRefusal("demo123", c.current, c.next, c.repeat);
    EXPECT_EQ(refusal.value_or(""), c.refusal) << c.next;
  }
}

// Each request is a command record of current, new and repeated password, and each result message
// carries the server's verdict text. Only the verdict "1" changes the fixture's password and calls
// the changed hook. "-2", "-1" and any other text each leave the password alone and put their own
// failure line on panel 1724 after the progress line.
TEST(PasswordChange, SentWithDigestsAndTheProfileChangesOnlyOnOne) {
  DeskFixture f;
  std::vector<std::string> hooked;
  f.desk.password().setChangedHook([&](const std::string& p) { hooked.push_back(p); });
  auto request = [&](const char* current, const char* next) {
    f.hub.send(platform::Msg::PasswordChangeRequest, PanelCommandRecord{{current, next, next}});
  };
  request("demo123", "newpass1");
  ASSERT_EQ(f.querySent().size(), 1u);
  EXPECT_EQ(f.querySent()[0].rfind("editpwd@", 0), 0u);
  // The request is the 8-character prefix, then two 32-character fields, each ended by one
  // separator character: 8 + 33 + 33 = 74 bytes.
  EXPECT_EQ(f.querySent()[0].size(), 8u + 32 + 1 + 32 + 1);
  f.hub.send(platform::Msg::PasswordChangeResult, gateway::PasswordChangeReply{"-2"});
  EXPECT_EQ(f.password, "demo123");
  request("demo123", "newpass1");  // the old password still passes the local check
  f.hub.send(platform::Msg::PasswordChangeResult, gateway::PasswordChangeReply{"-1"});
  request("demo123", "newpass1");
  f.hub.send(platform::Msg::PasswordChangeResult, gateway::PasswordChangeReply{"x"});
  request("demo123", "newpass1");
  f.hub.send(platform::Msg::PasswordChangeResult, gateway::PasswordChangeReply{"1"});
  EXPECT_EQ(f.password, "newpass1");
  EXPECT_EQ(hooked, std::vector<std::string>{"newpass1"});
  EXPECT_EQ(f.panel.of(1724), (std::vector<std::string>{"0 密码修改中...", "983256 原密码不正确，密码修改失败！",
                                                        "0 密码修改中...", "983256 密码格式错误，密码修改失败！",
                                                        "0 密码修改中...", "983256 发生未知错误，密码修改失败！",
                                                        "0 密码修改中...", "16711680 密码修改成功！"}));
  // Not a live account, or no query server: a box and nothing else.
  f.live = false;
  // With the account not live, the request stops at a message box.
  request("newpass1", "another1");
  f.live = true;
  // A live account whose query connection is lost is refused with a box as well.
  f.states.query = gateway::kLost;
  request("newpass1", "another1");
  EXPECT_EQ(f.box.shown, (std::vector<std::string>{"请先开通帐户！", "服务器已断开！"}));
  // One send per request made while live and connected; the two refused requests add none.
  EXPECT_EQ(f.querySent().size(), 4u);
}

// The cases follow the check order. First comes empty text, then shape (exactly eight digits, so a
// seven-digit or dashed date fails), then whether the date exists. 29 February passes in 2024 but
// not in 2023, and month 13 fails. Next comes a start later than the end, then an end later than
// today; today itself is allowed.
TEST(HistoryQuery, EveryDateText) {
  const std::string today = "20261217";
  struct Case {
    const char* from;
    const char* to;
    const char* refusal;
  } cases[] = {
      {"", "20261201", "查询日期不能为空!"},
      {"20261201", "", "查询日期不能为空!"},
      {"2026121", "20261201", "查询日期格式错误!"},
      {"2026-12-01", "20261201", "查询日期格式错误!"},
      {"2026ab01", "20261201", "查询日期格式错误!"},
      {"20170230", "20170301", "输入的日期不存在!"},
      {"20240229", "20240301", ""},
      {"20230229", "20230301", "输入的日期不存在!"},
      {"20261301", "20261302", "输入的日期不存在!"},
      {"20261210", "20261201", "查询日期错误：起始日期>结束日期!"},
      {"20261201", "20261218", "只能查询今日以前的日期!"},
      {"20261217", "20261217", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(historyDateRefusal(c.from, c.to, today).value_or(""), c.refusal) << c.from << " " << c.to;
  }
}

// View 3 selects the history view before the query command is sent. The date fields carry a blank
// and a tab, which are dropped, so "2026 1201" is requested as 2026-12-01.
TEST(HistoryQuery, PagesOverThreeKindsIntoOneSortedReport) {
  DeskFixture f;
  f.hub.send(platform::Msg::FundsOrHistoryView, 3);
  f.hub.send(platform::Msg::FundsOrHistoryQuery, PanelCommandRecord{{"查询", "", "2026 1201", "20261217\t"}});
  // When the dates pass, panel 1629 gets only the number, with no refusal text.
  EXPECT_EQ(f.panel.of(1629), std::vector<std::string>{"16711680"});
  EXPECT_EQ(f.busy.state(), DeskState::QueryHistory);
  auto item = [](const char* id, const char* date, const char* time, const char* state) {
    gateway::SubmittedOrdersResult r;
    r.s = {"SIN6", "白银2607(主力)", "", id, "1", "18.5", "2", date, time, "37.01", "1.234", "1", "2", state};
    return r;
  };
  auto p1 =
      gateway::SubmittedOrdersPage{{item("7", "20261201", "10:00:00", "F"), item("8", "20261215", "09:00:00", "F")}};
  // A non-empty page reply, here with a count of 2, makes the desk ask for the next page of the
  // same kind.
  f.hub.send(platform::Msg::HistoryReply, p1, 0, 2);
  f.hub.send(platform::Msg::HistoryReply, p1, 0, 2);  // the same orders again
  // Empty replies end a kind. The first answers the page-3 request and moves to kind 1, the next
  // moves to kind 3, and the last ends the query and frees the desk.
  f.hub.send(platform::Msg::HistoryReply);
  f.hub.send(platform::Msg::HistoryReply);
  f.hub.send(platform::Msg::HistoryReply);
  // Each request names the kind, the dashed start and end dates and the page number. Kind 2 is
  // walked first, then 1, then 3.
  EXPECT_EQ(f.querySent(),
            (std::vector<std::string>{
                "querydateorders@2#2026-12-01#2026-12-17#1#", "querydateorders@2#2026-12-01#2026-12-17#2#",
                "querydateorders@2#2026-12-01#2026-12-17#3#", "querydateorders@1#2026-12-01#2026-12-17#1#",
                "querydateorders@3#2026-12-01#2026-12-17#1#"}));
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  auto views = f.panel.of(1628);
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[1], "0 正在查询历史数据，请等待...");
  EXPECT_EQ(views[2], "1");
  // The last panel update opens with a two-character prefix, dropped here to leave the report.
  std::string report = views[3].substr(2);
  std::string header = historyReportHeader();
  EXPECT_EQ(report.rfind(header, 0), 0u);
  // The widths of the classic format over GBK bytes (two columns per Chinese character).
  EXPECT_EQ(header,
            "合约         委托号       买卖       委托价格     平均价格     委手     成手    状态         成交时间"
            "               名称                     手续费\n");
  // The first row after the header is the newest order, id 8 of 15 December. Direction 1 shows as
  // the sell text and the price gets three decimals (18.5 to 18.500). The average is 37.01 over 2,
  // that is 18.505, and the fee 1.234 shows with two decimals. The name loses its parenthesised
  // suffix and state F shows as the filled text.
  std::string newest = report.substr(header.size(), report.find('\n', header.size()) + 1 - header.size());
  EXPECT_EQ(newest,
            "SIN6         8            卖           18.500       18.505        2        2    已成交       "
            "20261215 09:00:00      白银2607                   1.23\n");
  // Rows are sorted newest first by date and time.
  EXPECT_LT(report.find("20261215"), report.find("20261201"));
  // Three line ends, one for the header and one for each of two rows: the page delivered twice
  // yields each order once.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3);
}

// A refused range puts the refusal on panel 1629 with the prefix 255 and sends nothing. A valid
// one-day range whose three kinds all come back empty leaves a report of the header alone.
TEST(HistoryQuery, NoOrdersGivesTheHeaderOnlyAndADateErrorGoesToTheLine) {
  DeskFixture f;
  f.hub.send(platform::Msg::FundsOrHistoryView, 3);
  f.hub.send(platform::Msg::FundsOrHistoryQuery, PanelCommandRecord{{"查询", "", "20170230", "20170301"}});
  EXPECT_EQ(f.panel.of(1629), std::vector<std::string>{"255 输入的日期不存在!"});
  EXPECT_TRUE(f.querySent().empty());
  f.hub.send(platform::Msg::FundsOrHistoryQuery, PanelCommandRecord{{"查询", "", "20261217", "20261217"}});
  // One empty reply per kind finishes the query.
  for (int i = 0; i < 3; ++i) f.hub.send(platform::Msg::HistoryReply);
  EXPECT_EQ(f.panel.of(1628).back(), "0 " + historyReportHeader());
}

// During a running command, five ticks pass without effect. The sixth shows that command's own
// time-out text, puts "1" on panel 1628 and returns the desk to idle.
TEST(DeskTimeout, TheSixthSilentTickEndsTheCommandWithItsText) {
  DeskFixture f;
  f.hub.send(platform::Msg::FundsOrHistoryView, 3);
  f.hub.send(platform::Msg::FundsOrHistoryQuery, PanelCommandRecord{{"查询", "", "20261201", "20261217"}});
  for (int i = 0; i < 5; ++i) f.desk.onTimeoutTick();
  EXPECT_TRUE(f.box.shown.empty());
  f.desk.onTimeoutTick();
  EXPECT_EQ(f.box.shown, std::vector<std::string>{"查询“交易历史”超时！"});
  EXPECT_EQ(f.panel.of(1628).back(), "1");
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
  // Initialising ends silently.
  ASSERT_TRUE(f.busy.take(DeskState::Initialising, false));
  for (int i = 0; i < 6; ++i) f.desk.onTimeoutTick();
  EXPECT_EQ(f.box.shown.size(), 1u);
  EXPECT_EQ(f.busy.state(), DeskState::Idle);
}
