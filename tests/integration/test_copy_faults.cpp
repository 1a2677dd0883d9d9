// The copy engine against the sandbox with velmora-cli as the operator, run
// as a child process: the proxy trade connection dropped while copies are
// on their way, the client killed (SIGKILL) and started again over the same
// ledger, the password changed under the ledger or the ledger's file left
// under a key the client does not know, and console edits killed right
// after they were made. The copies are counted on the sandbox's side.
#include <gtest/gtest.h>
#include <jansson.h>

#include <map>
#include <set>
#include <thread>

#include "client/gateway/login_digest.h"
#include "client/store/order_databases.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_child.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using velmora::testing::CliChild;
using velmora::testing::eventually;

namespace {

const std::string kCli = std::string(VELMORA_BINARY_DIR) + "/apps/velmora-cli/velmora-cli";

struct SandboxOrder {
  std::string account;
  std::string cid;
  std::string code;
  std::string type;
  std::string state;
  long long qty = 0;
  long long filled = 0;
};

std::vector<SandboxOrder> parseOrders(const std::string& answer) {
  std::vector<SandboxOrder> out;
  if (!answer.starts_with("ok ")) return out;
  json_error_t error;
  json_t* list = json_loads(answer.c_str() + 3, 0, &error);
  if (list == nullptr) return out;
  std::size_t i;
  json_t* item;
  auto text = [](json_t* o, const char* key) {
    const char* v = json_string_value(json_object_get(o, key));
    return std::string(v ? v : "");
  };
  json_array_foreach(list, i, item) {
    out.push_back({text(item, "account"), text(item, "cid"), text(item, "code"), text(item, "type"),
                   text(item, "state"), json_integer_value(json_object_get(item, "qty")),
                   json_integer_value(json_object_get(item, "filled"))});
  }
  json_decref(list);
  return out;
}

// The "copy" lines' last state per customer fill, and every copy's cid.
struct Ledger {
  std::map<std::string, std::string> stateByFill;
  std::map<std::string, std::string> orderByFill;  // the first planned order text
  std::map<std::string, std::string> noteByFill;
  std::map<std::string, std::set<std::string>> cidsByFill;
};

Ledger ledgerOf(const std::vector<std::string>& lines) {
  Ledger ledger;
  for (const auto& line : lines) {
    if (!line.starts_with(R"({"copy":)")) continue;
    json_error_t error;
    json_t* o = json_loads(line.c_str(), 0, &error);
    if (o == nullptr) continue;
    json_t* c = json_object_get(o, "copy");
    auto text = [&](const char* key) {
      const char* v = json_string_value(json_object_get(c, key));
      return std::string(v ? v : "");
    };
    std::string fill = text("customer") + "/" + text("customerOid") + "/" + text("fnum");
    ledger.stateByFill[fill] = text("state");
    ledger.orderByFill.emplace(fill, text("order"));
    ledger.noteByFill[fill] = text("note");
    if (!text("cid").empty()) ledger.cidsByFill[fill].insert(text("cid"));
    json_decref(o);
  }
  return ledger;
}

bool copiedBoard(const std::string& code) {
  return code.starts_with("CL") || code.starts_with("GC") || code.starts_with("SI");
}

class CopyFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    auto options = velmora::testing::ephemeralSandboxOptions(17, 50);
    options.simIntervalMs = 40;
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    m_sandbox.admin("sim off");
    velmora::testing::prepareInstallRoot(m_root);
    m_root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n");
  }
  void TearDown() override { m_sandbox.stop(); }

  std::unique_ptr<CliChild> startClient(const std::string& password = "operator123") {
    auto c = std::make_unique<CliChild>(
        kCli, std::vector<std::string>{"--root", m_root.path(), "--server",
                                       "127.0.0.1:" + std::to_string(m_sandbox.ports().gateway), "--user", "operator",
                                       "--password-stdin"});
    c->send(password);
    EXPECT_TRUE(c->saw(R"({"event":"login","result":1)"));
    // The console exists once it has shown its (empty) customer list.
    EXPECT_TRUE(c->saw(R"({"customers":)"));
    return c;
  }
  // A strategy for the three futures boards, both simulated customers bound
  // to it, the console running.
  void startCopying(CliChild& c, const std::string& priceType, const std::string& points,
                    const std::string& multiple = "1") {
    // The boards a strategy names are known once the contract lists came.
    std::size_t before = c.lines().size();
    ASSERT_TRUE(eventually(
        [&] {
          before = c.lines().size();
          // Named by its settings: a later run finds the earlier strategies stored.
          c.send("strategy add 跟单" + priceType + points + "x" + multiple + " " + multiple + " 同向 " + priceType +
                 " " + points + " 原油,黄金,白银");
          return eventually([&] { return !c.lineWith(R"({"cmd":"strategy","result":0,"id":)", before).empty(); },
                            500ms);
        },
        20s, 1ms));
    std::string added = c.lineWith(R"({"cmd":"strategy","result":0,"id":)", before);
    std::string id = added.substr(added.find("\"id\":") + 5);
    id = id.substr(0, id.find_first_not_of("0123456789"));
    before = c.lines().size();
    c.send("customers refresh");
    ASSERT_TRUE(eventually([&] {
      auto list = c.lineWith(R"({"customers":[)", before);
      return list.find("李四") != std::string::npos;
    }));
    for (const char* who : {"李四", "王五"}) {
      before = c.lines().size();
      c.send(std::string("bind ") + who + " " + id);
      ASSERT_TRUE(eventually([&] { return !c.lineWith(R"({"cmd":"bind","result":0)", before).empty(); }))
          << c.lineWith(R"({"cmd":"bind")", before) << c.lineWith(R"({"box")", before);
    }
    before = c.lines().size();
    c.send("console start");
    ASSERT_TRUE(eventually([&] { return !c.lineWith(R"({"cmd":"console","result":0)", before).empty(); }));
  }
  std::vector<SandboxOrder> orders(const std::string& account, const std::string& origin) {
    return parseOrders(m_sandbox.admin("orders " + account + " " + origin));
  }
  std::vector<SandboxOrder> customerFills() {
    std::vector<SandboxOrder> fills;
    for (const char* who : {"李四", "王五"}) {
      for (auto& o : orders(who, "simulated")) {
        if (o.state == "Filled" && copiedBoard(o.code)) fills.push_back(o);
      }
    }
    return fills;
  }
  // Waits until the copies stop changing.
  void settle(CliChild& c) {
    std::size_t last = 0;
    eventually(
        [&] {
          std::size_t now = c.count(R"({"copy":)");
          bool quiet = now == last;
          last = now;
          return quiet && now > 0;
        },
        20s, 1500ms);
  }

  // Some fills copied at market, then everything quiet; the copies sent.
  std::size_t copySomeAndSettle(CliChild& c, std::size_t done) {
    startCopying(c, "市价", "-");
    m_sandbox.admin("sim on");
    EXPECT_TRUE(eventually([&] { return c.count(R"("state":"done")") >= done; }, 30s));
    m_sandbox.admin("sim off");
    m_sandbox.admin("pause-quotes");
    settle(c);
    return orders("operator", "proxytrade").size();
  }
  // The console running, the gateway reports the whole day twice; the
  // copies the sandbox holds afterwards.
  std::size_t copiesAfterTwoReReports(CliChild& c) {
    std::size_t from = c.lines().size();
    std::size_t fills = customerFills().size();
    c.send("console start");
    EXPECT_TRUE(c.saw(R"({"cmd":"console","result":0,"running":"1")"));
    // The reports go to the operator's trade connection: once it is in.
    EXPECT_TRUE(
        eventually([&] { return m_sandbox.admin("sessions").find(" trade:operator") != std::string::npos; }, 30s));
    m_sandbox.admin("rereport");
    m_sandbox.admin("rereport");
    EXPECT_TRUE(eventually([&] {
      std::size_t filled = 0;
      auto lines = c.lines();
      for (std::size_t i = from; i < lines.size(); ++i) {
        filled += lines[i].starts_with(R"({"customerOrder":)") && lines[i].find("已成交") != std::string::npos;
      }
      return filled >= fills;
    }));
    std::this_thread::sleep_for(1500ms);
    return orders("operator", "proxytrade").size();
  }
  std::string folder() const { return m_root.path() + "/data/Velmora/operator/Proxy/"; }

  velmora::sandbox::Sandbox m_sandbox;
  velmora::testing::TempDir m_root;
};

}  // namespace

TEST_F(CopyFaults, EveryFillHasExactlyOneCopyAcrossProxyTradeDrops) {
  auto client = startClient();
  startCopying(*client, "市价", "-");
  m_sandbox.admin("sim on");
  for (int drop = 0; drop < 4; ++drop) {
    ASSERT_TRUE(eventually(
        [&] { return client->count(R"("state":"done")") >= static_cast<std::size_t>(5 * (drop + 1)); }, 20s));
    m_sandbox.admin("drop proxytrade operator");
  }
  m_sandbox.admin("sim off");
  m_sandbox.admin("pause-quotes");  // resting customer orders fill no more
  settle(*client);
  // A market copy rests at the server while the book it takes from is
  // empty (the quotes are paused): "sent", and rightly so.
  auto restingAtServer = [&](const Ledger& ledger, const std::string& fill) {
    auto cids = ledger.cidsByFill.find(fill);
    if (cids == ledger.cidsByFill.end()) return false;
    for (const auto& o : orders("operator", "proxytrade")) {
      if (cids->second.contains(o.cid) && (o.state == "Submitted" || o.state == "PreSubmitted")) return true;
    }
    return false;
  };
  // The last reports may trail under load; a report a drop cut is learnt
  // from the day's orders.
  eventually(
      [&] {
        auto ledger = ledgerOf(client->lines());
        for (const auto& [fill, state] : ledger.stateByFill) {
          if (state == "planned" || (state == "sent" && !restingAtServer(ledger, fill))) return false;
        }
        return true;
      },
      30s, 50ms);

  auto fills = customerFills();
  auto copies = orders("operator", "proxytrade");
  auto ledger = ledgerOf(client->lines());
  std::multiset<std::string> copyCids;
  for (const auto& o : copies) copyCids.insert(o.cid);
  // A request or its report caught by the instant the server closed the
  // connection: no report comes back and the copy is marked for the
  // operator (never resent, which could copy twice); the drift monitor
  // shows whether it is missing.
  std::size_t doubles = 0, missing = 0, markedLost = 0, otherStates = 0;
  for (const auto& [fill, cids] : ledger.cidsByFill) {
    for (const auto& cid : cids) {
      auto n = copyCids.count(cid);
      doubles += n > 1 ? 1 : 0;
      missing += n == 0 ? 1 : 0;
    }
  }
  for (const auto& [fill, state] : ledger.stateByFill) {
    bool lost = state == "failed" && ledger.noteByFill[fill].find("未收到委托回报") != std::string::npos;
    markedLost += lost ? 1 : 0;
    bool resting = state == "sent" && restingAtServer(ledger, fill);
    otherStates += state != "done" && !lost && !resting ? 1 : 0;
  }
  std::cout << "[copy-faults] drops=4 fills=" << fills.size() << " copies=" << copies.size()
            << " ledger=" << ledger.stateByFill.size() << " doubles=" << doubles << " missing=" << missing
            << " markedLost=" << markedLost << "\n";
  EXPECT_GE(fills.size(), 20u);
  EXPECT_EQ(ledger.stateByFill.size(), fills.size());
  EXPECT_EQ(doubles, 0u);
  // A copy marked lost may still have arrived (the report was what the drop
  // cut); one that did not arrive is always marked.
  EXPECT_LE(missing, markedLost);
  EXPECT_EQ(copies.size() + missing, fills.size());
  EXPECT_EQ(otherStates, 0u) << [&] {
    std::string states;
    for (const auto& [fill, state] : ledger.stateByFill) {
      if (state != "done") states += fill + "=" + state + "(" + ledger.noteByFill[fill] + ") ";
    }
    return states;
  }();
  EXPECT_LE(markedLost, 2u);
}

TEST_F(CopyFaults, AKilledClientCopiesNoFillTwiceAndSettlesWhatItLeft) {
  auto first = startClient();
  startCopying(*first, "限价", "50");
  m_sandbox.admin("sim on");
  ASSERT_TRUE(eventually([&] { return first->count(R"("state":"working")") >= 5; }, 30s));
  // Copies refused from here on: rows stay planned, known unsent.
  m_sandbox.admin("refuse-relogin proxytrade operator");
  m_sandbox.admin("drop proxytrade operator");
  ASSERT_TRUE(eventually([&] { return first->count(R"("note":"未发送")") >= 1; }, 30s));
  m_sandbox.admin("sim off");
  first->kill(SIGKILL);
  auto before = ledgerOf(first->lines());
  std::size_t plannedAtKill = 0, workingAtKill = 0;
  for (const auto& [fill, state] : before.stateByFill) {
    plannedAtKill += state == "planned" ? 1 : 0;
    workingAtKill += state == "working" || state == "sent" ? 1 : 0;
  }

  auto second = startClient();
  second->send("copies");
  ASSERT_TRUE(second->saw(R"({"cmd":"copies","result":)"));
  // Every limit copy still working runs far past its threshold: a resumed
  // watch cancels it and places the unfilled lots at market.
  std::set<std::string> resumed;
  for (const auto& [fill, state] : before.stateByFill) {
    if (state != "working") continue;
    resumed.insert(fill);
    auto fields = before.orderByFill[fill].substr(std::string("neworder@").size());
    auto code = fields.substr(0, fields.find('|'));
    double price = std::stod(fields.substr(code.size() + 1));
    bool buy = fields.find("|B|L|") != std::string::npos;
    // One copy at a time: a buy and a sell of one contract give up on
    // opposite sides.
    m_sandbox.admin("price " + code + " " + std::to_string(buy ? price * 1.05 : price * 0.95));
    // A copy that filled while the client was away is learnt from the
    // day's orders the resumed job asks for: allow for a loaded machine.
    eventually(
        [&] {
          const auto& now = ledgerOf(second->lines()).stateByFill;
          auto it = now.find(fill);
          return it != now.end() && (it->second == "replaced" || it->second == "done");
        },
        40s);
  }
  // Prices run away from every working copy: resumed watches cancel and replace.
  ASSERT_TRUE(eventually(
      [&] {
        auto now = ledgerOf(second->lines());
        for (const auto& [fill, state] : now.stateByFill) {
          if (state == "planned" || state == "sent") return false;
        }
        return true;
      },
      30s))
      << [&] {
           std::string stuck;
           for (const auto& [fill, state] : ledgerOf(second->lines()).stateByFill) stuck += fill + "=" + state + " ";
           return stuck + second->lineWith("代理");
         }();
  startCopying(*second, "限价", "2");
  m_sandbox.admin("sim on");
  ASSERT_TRUE(eventually([&] { return second->count(R"("state":"working")") >= 3; }, 30s));
  m_sandbox.admin("sim off");
  m_sandbox.admin("pause-quotes");
  second->send("copies");
  settle(*second);

  auto after = ledgerOf(second->lines());
  Ledger all = before;
  for (const auto& [fill, state] : after.stateByFill) all.stateByFill[fill] = state;
  for (const auto& [fill, cids] : after.cidsByFill) all.cidsByFill[fill].insert(cids.begin(), cids.end());
  std::multiset<std::string> copyCids;
  std::map<std::string, std::string> typeByCid;
  auto copies = orders("operator", "proxytrade");
  for (const auto& o : copies) {
    copyCids.insert(o.cid);
    typeByCid[o.cid] = o.type;
  }
  std::set<std::string> known;
  std::size_t twice = 0, limitsPerFillAboveOne = 0, plannedLeft = 0;
  for (const auto& [fill, cids] : all.cidsByFill) {
    std::size_t limits = 0;
    for (const auto& cid : cids) {
      known.insert(cid);
      twice += copyCids.count(cid) > 1 ? 1 : 0;
      limits += typeByCid.contains(cid) && typeByCid[cid] == "L" ? 1 : 0;
    }
    limitsPerFillAboveOne += limits > 1 ? 1 : 0;
  }
  for (const auto& [fill, state] : all.stateByFill) plannedLeft += state == "planned" ? 1 : 0;
  std::size_t watchesEnded = 0;
  for (const auto& fill : resumed) {
    const auto& state = all.stateByFill[fill];
    watchesEnded += state == "replaced" || state == "done" ? 1 : 0;
  }
  std::size_t unrecorded = 0;
  for (const auto& o : copies) unrecorded += known.contains(o.cid) ? 0 : 1;
  std::cout << "[copy-faults] kill: rows=" << all.stateByFill.size() << " plannedAtKill=" << plannedAtKill
            << " workingAtKill=" << workingAtKill << " sandboxCopies=" << copies.size() << " twice=" << twice
            << " unrecorded=" << unrecorded << " plannedLeft=" << plannedLeft << " resumed=" << resumed.size()
            << " watchesEnded=" << watchesEnded << "\n";
  EXPECT_GE(plannedAtKill, 1u);
  EXPECT_EQ(twice, 0u);
  EXPECT_EQ(limitsPerFillAboveOne, 0u);
  EXPECT_EQ(unrecorded, 0u);
  EXPECT_EQ(plannedLeft, 0u);
  EXPECT_EQ(watchesEnded, resumed.size()) << [&] {
    std::string states;
    for (const auto& fill : resumed) states += fill + "=" + all.stateByFill[fill] + " ";
    return states;
  }();
}

// After a restart the console has forgotten which fills it handed over; the
// gateway then reports the whole day again, after a reconnect as well. Only
// the ledger stands between those reports and a second copy of each fill.
TEST_F(CopyFaults, TheDaysOrdersReportedAgainAfterARestartCopyNothingNew) {
  auto first = startClient();
  startCopying(*first, "市价", "-");
  m_sandbox.admin("sim on");
  ASSERT_TRUE(eventually([&] { return first->count(R"("state":"done")") >= 6; }, 30s));
  m_sandbox.admin("sim off");
  m_sandbox.admin("pause-quotes");
  settle(*first);
  first->quit();
  auto copiesBefore = orders("operator", "proxytrade").size();
  auto fills = customerFills().size();
  ASSERT_GE(copiesBefore, 6u);

  auto second = startClient();
  std::size_t from = second->lines().size();
  second->send("console start");
  ASSERT_TRUE(second->saw(R"({"cmd":"console","result":0,"running":"1")"));
  m_sandbox.admin("drop trade operator");
  ASSERT_TRUE(
      eventually([&] { return m_sandbox.admin("sessions").find(" trade:operator") != std::string::npos; }, 30s));
  std::string answer = m_sandbox.admin("rereport");
  ASSERT_TRUE(answer.starts_with("ok ")) << answer;
  m_sandbox.admin("rereport");
  // Every filled order came back to the console twice over.
  ASSERT_TRUE(eventually([&] {
    std::size_t filled = 0;
    auto lines = second->lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
      filled += lines[i].starts_with(R"({"customerOrder":)") && lines[i].find("已成交") != std::string::npos ? 1 : 0;
    }
    return filled >= fills;
  }));
  std::this_thread::sleep_for(1500ms);
  auto copiesAfter = orders("operator", "proxytrade").size();
  std::size_t planned = 0;
  auto lines = second->lines();
  for (std::size_t i = from; i < lines.size(); ++i)
    planned += lines[i].find(R"("state":"planned")") != std::string::npos;
  std::cout << "[copy-faults] rereport: fills=" << fills << " copiesBefore=" << copiesBefore
            << " copiesAfter=" << copiesAfter << " plannedAfterRestart=" << planned << "\n";
  EXPECT_EQ(copiesAfter, copiesBefore);
  EXPECT_EQ(planned, 0u);
}

// velmora-cli's "password" takes the panel's road: the account's files
// follow the new password, so the next login reads the ledger and the day
// reported again is not copied a second time.
TEST_F(CopyFaults, APasswordChangedInTheCliKeepsTheLedgerForTheNextLogin) {
  // The password form works after a live-trading login only.
  m_root.write("bin/Config.ini",
               "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n[trade]\nmarket=real\n");
  auto first = startClient();
  std::size_t copiesBefore = copySomeAndSettle(*first, 4);
  std::size_t rowsBefore = ledgerOf(first->lines()).stateByFill.size();
  ASSERT_GE(copiesBefore, 4u);
  first->send("password operator123 operator456");
  ASSERT_TRUE(first->saw(R"({"panel":1724,"text":"密码修改成功！")"));
  first->quit();

  auto second = startClient("operator456");
  std::size_t from = second->lines().size();
  second->send("ledger");
  EXPECT_TRUE(second->saw(R"({"cmd":"ledger","result":0,)"));
  second->send("copies");
  ASSERT_TRUE(second->saw(R"({"cmd":"copies","result":)"));
  EXPECT_FALSE(second->lineWith(R"({"cmd":"copies","result":)" + std::to_string(rowsBefore) + "}", from).empty());
  std::size_t copiesAfter = copiesAfterTwoReReports(*second);
  std::cout << "[copy-faults] password: copiesBefore=" << copiesBefore << " ledgerRows=" << rowsBefore
            << " copiesAfter=" << copiesAfter << "\n";
  EXPECT_EQ(copiesAfter, copiesBefore);
}

// A ledger that no key the client knows reads (the password was changed on
// another machine) is left as it is: copying does not start until the
// earlier password opens it, and then nothing is copied twice.
TEST_F(CopyFaults, AnUnreadableLedgerRefusesToStartUntilTheEarlierPasswordOpensIt) {
  auto first = startClient();
  std::size_t copiesBefore = copySomeAndSettle(*first, 4);
  first->quit();
  {
    // The ledger as another machine left it: under the key of another password.
    velmora::store::CDBCopyLedger ledger(folder() + "DL", *velmora::gateway::passwordDigest("operator", "operator123"));
    ASSERT_TRUE(ledger.RekeyLocked(*velmora::gateway::passwordDigest("operator", "elsewhere9")));
  }

  auto second = startClient();
  std::size_t from = second->lines().size();
  second->send("console start");
  ASSERT_TRUE(second->saw(R"({"cmd":"console","result":-1,"running":"0")"));
  std::string box = second->lineWith(R"({"box":"复制记录文件)", from);
  EXPECT_NE(box.find(folder() + "DL"), std::string::npos) << box;
  second->send("ledger new");
  EXPECT_TRUE(second->saw(R"("confirm":"新建复制记录后)"));
  second->send("ledger unlock operator000");
  EXPECT_TRUE(second->saw(R"({"cmd":"ledger","result":-1,)"));
  second->send("ledger unlock elsewhere9");
  ASSERT_TRUE(second->saw(R"({"cmd":"ledger","result":0,"file":")"));
  for (const auto& line : second->lines()) EXPECT_EQ(line.find("elsewhere9"), std::string::npos) << line;
  std::size_t copiesAfter = copiesAfterTwoReReports(*second);
  std::cout << "[copy-faults] unreadable ledger: copiesBefore=" << copiesBefore << " copiesAfter=" << copiesAfter
            << "\n";
  EXPECT_EQ(copiesAfter, copiesBefore);
  // Re-keyed to the current password: the next login reads it as it is.
  second->quit();
  velmora::store::CDBCopyLedger reopened(folder() + "DL", *velmora::gateway::passwordDigest("operator", "operator123"));
  EXPECT_EQ(reopened.outcome(), velmora::store::OpenOutcome::Opened) << reopened.problem();
}

// Strategy and binding edits are stored when they are made: a kill right
// after them loses nothing.
TEST_F(CopyFaults, StrategyAndBindingEditsSurviveAKillRightAfterThem) {
  auto first = startClient();
  // The customer list comes by itself once the proxy query server is in.
  EXPECT_TRUE(eventually([&] {
    for (const auto& line : first->lines()) {
      if (line.starts_with(R"({"customers":[)") && line.find("李四") != std::string::npos) return true;
    }
    return false;
  }));
  startCopying(*first, "限价", "3");
  first->send("console stop");
  ASSERT_TRUE(first->saw(R"({"cmd":"console","result":0,"running":"0")"));
  std::size_t before = first->lines().size();
  first->send("bind 李四,王五 -1");
  ASSERT_TRUE(
      eventually([&] { return !first->lineWith(R"({"cmd":"bind","result":0,"customers":"2")", before).empty(); }));
  first->send("strategy add 对冲 2 反向 市价 - 黄金");
  ASSERT_TRUE(first->saw(R"({"cmd":"strategy","result":0,"id":1})"));
  first->send("bind 王五 1");
  ASSERT_TRUE(eventually([&] { return first->count(R"({"cmd":"bind","result":0,)") >= 4; }));
  first->kill(SIGKILL);

  velmora::store::OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(folder(), *velmora::gateway::passwordDigest("operator", "operator123")));
  std::vector<velmora::store::StrategyRow> strategies;
  ASSERT_TRUE(dbs.strategies()->SelectAll(strategies, "nStragegyId", true, -1, 0));
  ASSERT_EQ(strategies.size(), 2u);
  EXPECT_EQ(strategies[0].name, "跟单限价3x1");
  EXPECT_EQ(strategies[1], (velmora::store::StrategyRow{1, "对冲", "2", "反向", "市价", "", {"黄金"}}));
  std::vector<velmora::store::CustomerBinding> bindings;
  ASSERT_TRUE(dbs.users()->SelectAll(bindings, "userId", true, -1, 0));
  std::map<std::string, std::string> strategyOf;
  for (const auto& b : bindings) strategyOf[b.userId] = b.strategyId + " " + b.strategyName;
  EXPECT_EQ(strategyOf["李四"], "-1 无策略");
  EXPECT_EQ(strategyOf["王五"], "1 对冲");
}

// The operator's ticket limit and the day's caps hold for copies: a copy
// over one is a guarded ledger row with the reason and never reaches the
// proxy trade server.
TEST_F(CopyFaults, CopiesOverALimitOrACapAreGuardedAndNeverSent) {
  m_root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) +
                                     "\n[limits]\nMaxQuantity_CL=1\n[copy]\nMaxCopiesPerCustomerPerDay=3\n");
  auto client = startClient();
  startCopying(*client, "市价", "-", "2");  // every copy is at least 2 lots
  m_sandbox.admin("sim on");
  // Both kinds of guard seen: a copy of oil (2 lots or more over a limit of
  // 1) and a fourth copy for one customer.
  auto guardedBy = [&](const std::string& text) {
    auto ledger = ledgerOf(client->lines());
    std::size_t n = 0;
    for (const auto& [fill, state] : ledger.stateByFill) {
      n += state == "guarded" && ledger.noteByFill[fill].starts_with(text);
    }
    return n;
  };
  ASSERT_TRUE(eventually(
      [&] { return guardedBy("超过单笔最大数量限制") >= 1 && guardedBy("超过客户每日最大复制笔数") >= 1; }, 60s));
  m_sandbox.admin("sim off");
  m_sandbox.admin("pause-quotes");
  settle(*client);

  auto ledger = ledgerOf(client->lines());
  std::map<std::string, std::string> customerOfCid;
  std::size_t byLimit = 0, byCap = 0, otherGuards = 0, sentRows = 0;
  for (const auto& [fill, state] : ledger.stateByFill) {
    const std::string& note = ledger.noteByFill[fill];
    if (state == "guarded") {
      byLimit += note == "超过单笔最大数量限制：CL 每笔最多 1 ！";
      byCap += note.starts_with("超过客户每日最大复制笔数：") && note.ends_with("（上限 3 笔）");
      otherGuards += note.empty();
      continue;
    }
    ++sentRows;
    for (const auto& cid : ledger.cidsByFill[fill]) customerOfCid[cid] = fill.substr(0, fill.find('/'));
  }
  std::map<std::string, int> copiesOf;
  std::size_t oilCopies = 0, unknown = 0;
  auto copies = orders("operator", "proxytrade");
  for (const auto& o : copies) {
    oilCopies += o.code.starts_with("CL");
    auto who = customerOfCid.find(o.cid);
    if (who == customerOfCid.end()) {
      ++unknown;
    } else {
      ++copiesOf[who->second];
    }
  }
  std::cout << "[copy-faults] caps: fills=" << customerFills().size() << " rows=" << ledger.stateByFill.size()
            << " sent=" << copies.size() << " guardedByLimit=" << byLimit << " guardedByCap=" << byCap << "\n";
  EXPECT_EQ(oilCopies, 0u);
  EXPECT_EQ(unknown, 0u);
  EXPECT_EQ(otherGuards, 0u);
  EXPECT_GE(byLimit, 1u);
  EXPECT_GE(byCap, 1u);
  EXPECT_EQ(copies.size(), sentRows);
  for (const auto& [who, n] : copiesOf) EXPECT_LE(n, 3) << who;
  EXPECT_TRUE(client->saw(R"({"alert":{"kind":"copy",)"));
}
