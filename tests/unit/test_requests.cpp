/*
 * Tests the gateway's request senders against a scripted peer over real local connections, along
 * with the route helpers and the client-reference maker. Each sender builds a text request from
 * its arguments, checks it, looks up a connection in an IConnectionLookup table and sends it. The
 * tests fix the exact wire bytes and check that a refused request sends nothing. They also fix the
 * result codes: 0 when sent, -3 when the checks refuse, -4 when no connection is usable. Finally
 * they check which connection each route picks and that references made at once on many threads
 * stay distinct.
 */
#include <gtest/gtest.h>

#include <time.h>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "client/gateway/network.h"
#include "client/gateway/requests.h"
#include "tests/support/scripted_peer.h"

using namespace velmora::gateway;
using velmora::testing::ScriptedPeer;

namespace {

// The connection table as the connection manager will offer it.
class Table : public IConnectionLookup {
 public:
  void add(int type, const std::string& role, std::shared_ptr<IMessageSender> connection) {
    m_map[{type, role}] = std::move(connection);
  }
  // A missing (type, role) pair yields nullptr; the senders report that as -4.
  std::shared_ptr<IMessageSender> lookup(int type, const std::string& role) const override {
    auto it = m_map.find({type, role});
    return it == m_map.end() ? nullptr : it->second;
  }

 private:
  // Keyed by the pair, so the same role under another type is a separate entry.
  std::map<std::pair<int, std::string>, std::shared_ptr<IMessageSender>> m_map;
};

// Builds long multibyte codes, where the UTF-8 length and the GBK length differ.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Only the code and reference vary; the remaining fields show up on the wire in this order, each
// followed by '|', as in "CL2605|12.5|100|B|L|R1|".
NewOrderRequest order(std::string code, std::string reference = "R1") {
  return NewOrderRequest{std::move(code), "12.5", "100", "B", "L", std::move(reference), 0};
}

}  // namespace

// Sends every row in order over three connections and keeps, per connection, the bytes the peer
// should have seen so far.
TEST(Requests, EveryTemplateOnItsRoute) {
  ScriptedPeer peer;
  std::vector<std::shared_ptr<CNetwork>> connections;  // peer connection i = connections[i]
  for (int i = 0; i < 3; ++i) {
    connections.push_back(std::make_shared<CNetwork>());
    ASSERT_TRUE(connections.back()->start("127.0.0.1", peer.port(), false));
    // Waiting for connection i + 1 before opening the next one makes the peer's connection index i
    // match connections[i].
    ASSERT_TRUE(peer.waitForConnections(static_cast<std::size_t>(i) + 1));
  }
  Table customer;  // a customer account: trade and query
  customer.add(kTypeTrade, "TRADE", connections[0]);
  customer.add(kTypeQuery, "QUERY", connections[1]);
  // An operator account here has only the proxy query connection, so the customer list must travel
  // on connections[2].
  Table operatorAccount;
  operatorAccount.add(kTypeProxyQuery, "PROXYQUERY", connections[2]);

  // A row is one call, its expected result, the connection index it routes to and the bytes it
  // adds there. Worked limit: "neworder@" is 9 bytes and "|12.5|100|B|L|R1|" is 17, so a 4070-byte
  // code gives 9 + 4070 + 17 = 4096, which is accepted, while 4071 gives 4097, which is refused.
  // 2035 × "黄" is 6105 UTF-8 bytes but 4070 GBK bytes, so it is accepted.
  struct Case {
    const char* name;
    std::function<int()> call;
    int result;
    std::size_t connection;
    std::string wire;  // GBK bytes the peer must see; empty when nothing is sent
  } cases[] = {
      {"new order", [&] { return sendNewOrder(customer, order("CL2605")); }, 0, 0, "neworder@CL2605|12.5|100|B|L|R1|"},
      {"new order, Chinese code", [&] { return sendNewOrder(customer, order("黄金")); }, 0, 0,
       "neworder@\xBB\xC6\xBD\xF0|12.5|100|B|L|R1|"},
      {"new order, | in the code", [&] { return sendNewOrder(customer, order("CL|2605")); }, -3, 0, ""},
      {"new order, @ in the reference", [&] { return sendNewOrder(customer, order("CL", "R@1")); }, -3, 0, ""},
      // echoed back, "^^…~~" inside a code would pass for a frame header
      {"new order, ^^ in the code", [&] { return sendNewOrder(customer, order("Q^^1500~~R")); }, -3, 0, ""},
      {"new order, ~ in the code", [&] { return sendNewOrder(customer, order("CL~1")); }, -3, 0, ""},
      {"new order, ^ in the price",
       [&] {
         // Built by hand because order() fixes the price; a '^' there is refused just like one in
         // the code.
         return sendNewOrder(customer, {"CL", "1^2", "1", "B", "L", "R1", 0});
       },
       -3, 0, ""},
      {"new order, no GBK form", [&] { return sendNewOrder(customer, order("CL\U0001F600")); }, -3, 0, ""},
      // The longest request a gateway takes counts wire (GBK) bytes: 9 + code + 17.
      {"new order, the longest request", [&] { return sendNewOrder(customer, order(std::string(4070, 'C'))); }, 0, 0,
       "neworder@" + std::string(4070, 'C') + "|12.5|100|B|L|R1|"},
      {"new order, one byte longer", [&] { return sendNewOrder(customer, order(std::string(4071, 'C'))); }, -3, 0, ""},
      {"new order, longer in UTF-8 only", [&] { return sendNewOrder(customer, order(repeat("黄", 2035))); }, 0, 0,
       "neworder@" + repeat("\xBB\xC6", 2035) + "|12.5|100|B|L|R1|"},
      {"new order, a megabyte", [&] { return sendNewOrder(customer, order(std::string(1 << 20, 'C'))); }, -3, 0, ""},
      {"cancel", [&] { return sendCancelOrder(customer, "OID42"); }, 0, 0, "cancleorder@OID42"},
      {"cancel, an id past the longest request", [&] { return sendCancelOrder(customer, std::string(5000, '7')); }, -3,
       0, ""},
      {"cancel, empty id", [&] { return sendCancelOrder(customer, ""); }, -3, 0, ""},
      {"cancel, # in id", [&] { return sendCancelOrder(customer, "1#2"); }, -3, 0, ""},
      {"orders by state", [&] { return sendOrdersByState(customer, 2, 1); }, 0, 1, "querystateorders@2#1#"},
      {"orders by state, kind 0", [&] { return sendOrdersByState(customer, 0, 1); }, -3, 1, ""},
      {"orders by state, kind 4", [&] { return sendOrdersByState(customer, 4, 1); }, -3, 1, ""},
      {"orders by date", [&] { return sendOrdersByDate(customer, 3, "2026-03-01", "2026-03-05", 2); }, 0, 1,
       "querydateorders@3#2026-03-01#2026-03-05#2#"},
      {"orders by date, page 0", [&] { return sendOrdersByDate(customer, 1, "20260301", "20260305", 0); }, 0, 1,
       "querydateorders@1#20260301#20260305#0#"},
      {"orders by date, page -1", [&] { return sendOrdersByDate(customer, 1, "a", "b", -1); }, -3, 1, ""},
      {"orders by date, kind 4", [&] { return sendOrdersByDate(customer, 4, "a", "b", 1); }, -3, 1, ""},
      {"orders by date, a date past the longest request",
       [&] { return sendOrdersByDate(customer, 1, std::string(5000, '2'), "b", 1); }, -3, 1, ""},
      {"orders by date, # in a date", [&] { return sendOrdersByDate(customer, 1, "2026#03", "b", 1); }, -3, 1, ""},
      {"orders by date, ~ in a date", [&] { return sendOrdersByDate(customer, 1, "2026~~03", "b", 1); }, -3, 1, ""},
      {"positions", [&] { return sendPositions(customer); }, 0, 1, "queryposition@"},
      {"summary", [&] { return sendSummary(customer); }, 0, 1, "querysummary@"},
      {"change password", [&] { return sendChangePassword(customer, "old1", "新密码"); }, 0, 1,
       "editpwd@120bc18f0fedeb6d40768c19c8c5ea47#8b3821304f34afddf40cd415149290ef#"},
      {"customer list", [&] { return sendCustomerList(operatorAccount, 1); }, 0, 2, "queryallclient@"},
      {"customer list, proxy query not logged in", [&] { return sendCustomerList(operatorAccount, -1); }, -3, 2, ""},
  };
  // Running totals per connection; a refused row appends its empty wire string and so leaves its
  // total unchanged.
  std::vector<std::string> expected(connections.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.result);
    // The row's bytes are added before waiting, so the wait covers the cumulative length on that
    // connection.
    expected[c.connection] += c.wire;
    // Wait for the bytes of this row: a refused row must not have added any.
    ASSERT_TRUE(peer.waitForReceivedBytes(c.connection, expected[c.connection].size()));
    // Comparing the whole stream, not just this row, catches bytes that a refused row let through.
    EXPECT_EQ(peer.received(c.connection), expected[c.connection]);
  }
  // A last request on each connection shows that no refused row sent late.
  for (std::size_t i = 0; i < connections.size(); ++i) {
    // "end@" is sent directly on the connection, bypassing the senders, as a sentinel whose
    // arrival orders all earlier sends.
    ASSERT_TRUE(connections[i]->send("end@"));
    ASSERT_TRUE(peer.waitForReceived(i, "end@"));
    EXPECT_EQ(peer.received(i), expected[i] + "end@");
  }
}

// With an empty table every route lookup misses, so each well-formed request yields -4.
TEST(Requests, NoConnectionOrARefusedSendIsMinusFour) {
  Table none;
  EXPECT_EQ(sendNewOrder(none, order("CL")), -4);
  EXPECT_EQ(sendCancelOrder(none, "1"), -4);
  EXPECT_EQ(sendOrdersByState(none, 1, 1), -4);
  EXPECT_EQ(sendOrdersByDate(none, 1, "a", "b", 1), -4);
  EXPECT_EQ(sendPositions(none), -4);
  EXPECT_EQ(sendSummary(none), -4);
  EXPECT_EQ(sendChangePassword(none, "a", "b"), -4);
  EXPECT_EQ(sendCustomerList(none, 1), -4);
  // Checks come first: an invalid request is -3 even without a connection.
  EXPECT_EQ(sendCancelOrder(none, ""), -3);

  Table stopped;  // the connection exists but is not connected
  // A CNetwork that was never started is found by the lookup but cannot send, which is also -4.
  stopped.add(kTypeQuery, "QUERY", std::make_shared<CNetwork>());
  EXPECT_EQ(sendPositions(stopped), -4);
}

// Walks the combinations of optional connections and checks each route helper's choice. The trade
// route prefers proxy trade over trade, and the third connection is the trade connection only when
// a proxy connection is present. The query route is always the query connection.
TEST(Requests, Routes) {
  auto trade = std::make_shared<CNetwork>();
  auto query = std::make_shared<CNetwork>();
  auto proxyTrade = std::make_shared<CNetwork>();
  auto proxyQuery = std::make_shared<CNetwork>();
  struct Case {
    const char* name;
    bool hasTrade, hasProxyTrade, hasProxyQuery;
    std::shared_ptr<CNetwork> tradeRoute, third;
  } cases[] = {
      {"trade only", true, false, false, trade, nullptr},
      {"trade and proxy trade", true, true, false, proxyTrade, trade},
      {"proxy trade only", false, true, false, proxyTrade, nullptr},
      {"trade and proxy query", true, false, true, nullptr, trade},
      {"all three", true, true, true, proxyTrade, trade},
      {"none", false, false, false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table per row, so entries from earlier rows cannot leak into the lookups.
    Table table;
    table.add(kTypeQuery, "QUERY", query);
    if (c.hasTrade) table.add(kTypeTrade, "TRADE", trade);
    if (c.hasProxyTrade) table.add(kTypeProxyTrade, "PROXYTRADE", proxyTrade);
    if (c.hasProxyQuery) table.add(kTypeProxyQuery, "PROXYQUERY", proxyQuery);
    EXPECT_EQ(tradeRoute(table), c.tradeRoute);
    EXPECT_EQ(thirdConnection(table), c.third);
    EXPECT_EQ(queryRoute(table), query);
    EXPECT_EQ(proxyQueryRoute(table), c.hasProxyQuery ? proxyQuery : nullptr);
  }
}

TEST(Requests, ClientReferenceIsRandomThenTickDigits) {
  auto tick = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds of the monotonic clock, the same clock whose digits the reference is expected
    // to end with.
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  };
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    long before = tick();
    std::string reference = makeClientReference();
    long after = tick();
    // The reference is split by the tick's digit count, which is only unambiguous when before and
    // after have equal length; the next line asserts this.
    std::size_t tickDigits = std::to_string(before).size();
    ASSERT_EQ(tickDigits, std::to_string(after).size());
    ASSERT_EQ(reference.find_first_not_of("0123456789"), std::string::npos) << reference;
    ASSERT_GT(reference.size(), tickDigits);
    // The trailing digits must fall inside the [before, after] window measured around the call.
    long suffix = std::stol(reference.substr(reference.size() - tickDigits));
    EXPECT_TRUE(suffix >= before && suffix <= after) << reference;
    std::string random = reference.substr(0, reference.size() - tickDigits);
    // Round-tripping through stoi rejects leading zeros, which would make the split point
    // ambiguous.
    EXPECT_EQ(random, std::to_string(std::stoi(random))) << "no leading zeros";
    EXPECT_LT(std::stoi(random), 10000);
    seen.insert(reference);
  }
  // Twenty calls must give at least two references, so the random prefix is not fixed.
  EXPECT_GT(seen.size(), 1u);
}

// Replies find their order by the reference: a burst from several threads
// (copy workers placing at once) never repeats one.
TEST(Requests, ClientReferencesOfABurstFromManyThreadsAreAllDifferent) {
  // 8 threads × 5000 references = 40000, and all must be unique.
  constexpr int kThreads = 8, kEach = 5000;
  std::vector<std::vector<std::string>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread fills only its own vector, so the vectors need no lock; they are read after
    // join.
    threads.emplace_back([&made, t] {
      for (int i = 0; i < kEach; ++i) made[t].push_back(makeClientReference());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> seen;
  for (const auto& list : made) seen.insert(list.begin(), list.end());
  // The set collapses duplicates, so any repeat makes its size smaller than 40000.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
}
