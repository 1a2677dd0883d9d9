// Drops over every role of the operator's login (market data, depth, trade,
// query, proxy trade, proxy query), some with their re-login refused, while
// an order goes out every 50 ms; at the end the order states the client
// shows equal the server's, order by order, and the counts are printed.
// CI runs a short storm; scripts/drop_storm.sh runs 1000 drops
// (VELMORA_DROP_STORM_DROPS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/cli_test_timings.h"
#include "tests/support/eventually.h"
#include "tests/support/line_streams.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using velmora::testing::eventually;

namespace {

// Reads the drop count from VELMORA_DROP_STORM_DROPS; unset, zero, negative or non-numeric text
// (atoi gives 0) falls back to 25, so "1000" gives 1000 but "abc" gives 25.
int stormDrops() {
  const char* text = std::getenv("VELMORA_DROP_STORM_DROPS");
  int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : 25;
}

// Splits on every occurrence of the separator and keeps empty pieces: "a,,b" by "," gives "a", "",
// "b", and an empty text gives one empty piece, so the result never has fewer than one element.
std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    auto at = text.find(by, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + by.size();
  }
}

// Finds the first "key": in flat JSON text and skips the key, its two quotes and the colon (size +
// 3); a quoted value runs to the next quote, any other to the next comma or brace, so {"id":42}
// gives "42" for id; an absent key gives an empty string.
std::string jsonValue(const std::string& object, const std::string& key) {
  auto at = object.find("\"" + key + "\":");
  if (at == std::string::npos) return {};
  at += key.size() + 3;
  if (object[at] == '"') return object.substr(at + 1, object.find('"', at + 1) - at - 1);
  return object.substr(at, object.find_first_of(",}", at) - at);
}

// Turns a server order state into the status label the client list shows; several states share a
// label (Submitted and PreSubmitted, Cancelled and PendingCancel), and an unknown state comes back
// unchanged, so it can only match a cell showing that same raw text.
std::string statusOf(const std::string& serverState) {
  static const std::map<std::string, std::string> names = {
      {"Received", "已接收"}, {"Submitted", "已提交"}, {"PreSubmitted", "已提交"}, {"Filled", "已成交"},
      {"Inactive", "已作废"}, {"Cancelled", "已取消"}, {"PendingCancel", "已取消"}};
  auto it = names.find(serverState);
  return it == names.end() ? serverState : it->second;
}

// One order from the sandbox's "orders" admin listing, kept as raw strings for comparison with the
// client's cells; cid is the client reference later matched against the CLI's accepted results.
struct ServerOrder {
  std::string state;
  std::string filled;
  std::string time;
  std::string cid;
};

}  // namespace

// Starts the sandbox and the CLI on its own thread, waits for the client's logins and depth
// subscription, runs the storm, waits for every session to return and the order output to go
// quiet, and then compares the server's orders with the client's last order list and with the
// CLI's order results.
TEST(DropStorm, TheClientsOrderStatesEqualTheServersAfterDropsOverEveryRole) {
  velmora::sandbox::Sandbox sandbox;
  auto options = velmora::testing::ephemeralSandboxOptions(5, 50);
  options.forcedOutCloseMs = 200;
  std::string error;
  ASSERT_TRUE(sandbox.start(options, &error)) << error;
  velmora::testing::TempDir root;
  velmora::testing::prepareInstallRoot(root);
  root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n");

  velmora::testing::LineFeed in;
  velmora::testing::LineSink out;
  velmora::testing::LineSink err;
  // The password is queued before the CLI starts because it reads it from standard input
  // (--password-stdin).
  in.push("operator123");
  std::vector<std::string> args{
      "--root", root.path(), "--server",        "127.0.0.1:" + std::to_string(sandbox.ports().gateway),
      "--user", "operator",  "--password-stdin"};
  // runCli runs until it reads "quit" and its input closes, so it gets its own thread, which is
  // joined at the end.
  std::thread client(
      [&] { velmora::cli::runCli(args, in.stream(), out.stream(), err.stream(), velmora::testing::cliTestTimings()); });
  auto saw = [&](const std::string& text, std::chrono::milliseconds timeout = 15s) {
    return eventually([&] { return out.contains(text); }, timeout);
  };
  // No command is typed until the client reports these two role states and has listed the CLN6
  // contract.
  ASSERT_TRUE(saw(R"({"msg":11102,"role":3,"state":1})"));
  ASSERT_TRUE(saw(R"({"msg":11102,"role":4,"state":1})"));
  ASSERT_TRUE(saw(R"("code":"CLN6")"));
  in.push("chart CLN6");
  in.push("depth on");
  // The depth session must exist in the sandbox before the storm, because depth:CL is one of the
  // roles that gets dropped.
  ASSERT_TRUE(eventually([&] { return sandbox.admin("sessions").find("depth:CL:operator") != std::string::npos; }));

  // trade, query and proxytrade appear twice, so each is drawn with a chance of 2 in 10 and each
  // of the other roles with 1 in 10.
  const std::vector<std::string> roles = {"trade",     "query",    "proxytrade", "proxyquery", "market:CL",
                                          "market:GC", "depth:CL", "trade",      "proxytrade", "query"};
  // The seed is fixed, but the number of draws made in the order loop depends on timing, so after
  // the first gap the drawn roles can differ between runs.
  std::mt19937 random(7);
  const int drops = stormDrops();
  std::map<std::string, int> droppedByRole;
  int ordersSent = 0;
  auto nextOrder = std::chrono::steady_clock::now();
  for (int d = 0; d < drops; ++d) {
    const std::string& role = roles[random() % roles.size()];
    // About one drop in eight (a draw divisible by 8) first asks the sandbox to refuse the role's
    // re-login.
    if (random() % 8 == 0) sandbox.admin("refuse-relogin " + role + " operator");
    sandbox.admin("drop " + role + " operator");
    ++droppedByRole[role];
    // An order every 50 ms until the next drop, 50 to 250 ms later.
    auto nextDrop = std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + random() % 200);
    while (std::chrono::steady_clock::now() < nextDrop) {
      // nextOrder advances in fixed 50 ms steps rather than from the current time, so after a slow
      // iteration several orders go out back to back to catch up.
      if (std::chrono::steady_clock::now() >= nextOrder) {
        bool market = random() % 2 == 0;
        const char* side = random() % 2 == 0 ? "B" : "S";
        // Limit orders far from the market rest; market orders fill.
        in.push(std::string("order CLN6 ") + (market ? "0" : (side[0] == 'B' ? "1.00" : "999.00")) + " 1 " + side +
                (market ? " M" : " L"));
        // Every pushed order line is counted here; the end checks that each one got an accepted or
        // a refused result.
        ++ordersSent;
        nextOrder += 50ms;
      }
      // The 5 ms sleep bounds how late an order can leave after its slot.
      std::this_thread::sleep_for(5ms);
    }
  }

  // Every connection back, and the last re-login's fetch of the day's orders done.
  ASSERT_TRUE(eventually(
      [&] {
        std::string s = sandbox.admin("sessions");
        // Only the four trading-side sessions are required here; market and depth sessions are not
        // checked.
        for (const char* r : {"trade:operator", "query:operator", "proxytrade:operator", "proxyquery:operator"}) {
          if (s.find(r) == std::string::npos) return false;
        }
        return true;
      },
      30s));
  // Quotes keep coming: quiet means no order report, order page or list change for a while.
  auto orderLines = [&] {
    std::size_t n = 0;
    for (const auto& line : out.lines()) {
      n += line.find(R"("msg":1109)") != std::string::npos || line.find(R"("panel":1424)") != std::string::npos;
    }
    return n;
  };
  auto quiet = [&] {
    // Quiet means no new counted line within 1.5 s; eventually retries this for up to 60 s.
    auto n = orderLines();
    std::this_thread::sleep_for(1500ms);
    return orderLines() == n;
  };
  ASSERT_TRUE(eventually([&] { return quiet(); }, 60s, 10ms));

  // The server's orders of the operator, by id.
  std::map<std::string, ServerOrder> server;
  std::string listed = sandbox.admin("orders operator");
  // The listing is cut at its first '[' and split on "},{"; each piece gets a closing brace back
  // so values at its end still find a terminator, and pieces without an id are skipped.
  for (const auto& item : split(listed.substr(listed.find('[')), "},{")) {
    std::string id = jsonValue(item + "}", "id");
    if (!id.empty())
      server[id] = {jsonValue(item + "}", "state"), jsonValue(item + "}", "filled"), jsonValue(item + "}", "time"),
                    jsonValue(item + "}", "cid")};
  }
  // The client's order list, as it shows it last.
  std::string shown;
  for (const auto& line : out.lines()) {
    // Only the last full-list line (panel 1424, op 5) is kept, because it is the list as the
    // client shows it at the end.
    if (line.find(R"("panel":1424,"op":5)") != std::string::npos) shown = line;
  }
  ASSERT_FALSE(shown.empty());
  // The list text runs from after "text":" to the last quote on the line; its rows are separated
  // by a literal backslash and n as written in JSON, hence the split on "\\n".
  auto at = shown.find(R"("text":")") + 8;
  std::string text = shown.substr(at, shown.rfind('"') - at);
  int compared = 0;
  int equal = 0;
  int notReceived = 0;
  int unsettled = 0;
  std::map<std::string, bool> listedIds;
  for (const auto& row : split(text, "\\n")) {
    auto cells = split(row, ",");
    // Rows with fewer than 12 cells are skipped; cell 7 holds the filled quantity, cell 8 the
    // status and cell 11 the server order id.
    if (cells.size() < 12) continue;
    const std::string& status = cells[8];
    const std::string& oid = cells[11];
    // Rows with this status have no server order; they are only counted, and that count must equal
    // the lost accepted orders.
    if (status == "未送达") {
      ++notReceived;
      continue;
    }
    // After the quiet period, a row still without a server order id is a failure.
    if (oid == "---" || oid.empty()) {
      ++unsettled;
      ADD_FAILURE() << "unsettled row: " << row;
      continue;
    }
    listedIds[oid] = true;
    ++compared;
    auto it = server.find(oid);
    if (it == server.end()) {
      ADD_FAILURE() << "the server has no order " << oid << ": " << row;
      continue;
    }
    // A row matches only when both the mapped server state and the filled quantity agree.
    if (status == statusOf(it->second.state) && cells[7] == it->second.filled) {
      ++equal;
    } else {
      ADD_FAILURE() << "order " << oid << ": client " << status << " " << cells[7] << ", server " << it->second.state
                    << " " << it->second.filled;
    }
  }
  // Orders the list no longer shows: only finished ones, older than every listed one (it keeps the newest 100).
  int trimmed = 0;
  int missing = 0;
  for (const auto& [id, order] : server) {
    if (listedIds.count(id) != 0) continue;
    bool final = order.state == "Filled" || order.state == "Cancelled" || order.state == "Inactive";
    // With 100 compared rows, a server order missing from the list that is Filled, Cancelled or
    // Inactive counts as trimmed; with 40 compared rows, every unlisted order counts as missing.
    if (final && compared >= 100) {
      ++trimmed;
    } else {
      ++missing;
      ADD_FAILURE() << "order " << id << " (" << order.state << ") is not listed";
    }
  }
  // By client reference: every order the server has was accepted, and the
  // accepted orders it does not have are exactly the rows shown as never received.
  int refused = 0;
  int accepted = 0;
  std::set<std::string> acceptedCids;
  for (const auto& line : out.lines()) {
    // Result -4 counts as refused and result 0 as accepted, with its cid recorded; repeated cids
    // collapse in the set but still count twice in accepted.
    if (line.find(R"({"cmd":"order","result":-4)") != std::string::npos) ++refused;
    if (line.find(R"({"cmd":"order","result":0)") != std::string::npos) {
      ++accepted;
      acceptedCids.insert(jsonValue(line, "cid"));
    }
  }
  std::set<std::string> serverCids;
  for (const auto& [id, order] : server) {
    serverCids.insert(order.cid);
    if (acceptedCids.count(order.cid) == 0) ADD_FAILURE() << "order " << id << " was never accepted: " << order.cid;
  }
  int lost = 0;
  // Counts accepted cids that no server order carries.
  for (const auto& cid : acceptedCids) lost += serverCids.count(cid) == 0;
  std::string byRole;
  // byRole starts with a space, which c_str() + 1 skips when printing.
  for (const auto& [role, n] : droppedByRole) byRole += " " + role + "=" + std::to_string(n);
  std::printf(
      "drop_storm drops=%d (%s ) orders_sent=%d accepted=%d refused=%d server_orders=%zu compared=%d "
      "equal=%d trimmed=%d missing=%d not_received=%d unsettled=%d lost=%d\n",
      drops, byRole.c_str() + 1, ordersSent, accepted, refused, server.size(), compared, equal, trimmed, missing,
      notReceived, unsettled, lost);
  EXPECT_EQ(equal, compared);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(unsettled, 0);
  EXPECT_EQ(accepted + refused, ordersSent);
  EXPECT_EQ(lost, notReceived);

  // quit followed by closing the input lets runCli return, so join does not block.
  in.push("quit");
  in.close();
  client.join();
  sandbox.stop();
}
