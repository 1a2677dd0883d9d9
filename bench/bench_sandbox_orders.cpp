// velmora-sandbox under an order burst: 100 customers log in (gateway, then
// their trade server) and each sends 500 market orders at once, 50 000 in
// all. Measured: how many orders a second the sandbox acknowledges (first
// report of each order), the 99th percentile of the time from send to that
// report, and meanwhile how long its control port and its login gateway
// take to answer. Ends with the line
//   sandbox_orders orders_per_s=... p99_ack_ms=...
// Usage: bench_sandbox_orders [PATH/velmora-sandbox]
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/sandbox_bench.h"
#include "platform/crypto.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using namespace velmora::bench;
using velmora::platform::crypto::md5Hex;

// Each customer's order references are spaced 100000 apart, more than kOrdersEach, so one
// customer's references never fall in another's range.
constexpr int kClients = 100;
constexpr int kOrdersEach = 500;
constexpr rlim_t kDescriptorLimit = 8192;
const std::string kPassword = "bench123";

// Returns the text after "#name:" up to the next of #, &, | or @, or to the end; for
// "#mark:ab12#@" and "mark" it gives ab12, and an absent tag gives an empty string.
std::string tag(const std::string& text, const std::string& name) {
  auto at = text.find("#" + name + ":");
  if (at == std::string::npos) return {};
  at += name.size() + 2;
  return text.substr(at, text.find_first_of("#&|@", at) - at);
}

// One customer: logged in on its trade server, its orders' send times and
// first-report times by client reference.
struct Customer {
  int fd = -1;
  std::vector<Clock::time_point> sent;
  // A default time_point means "not yet acknowledged"; ackCount counts the entries that are set,
  // so readReports can stop once it reaches kOrdersEach.
  std::vector<Clock::time_point> acked;
  int ackCount = 0;
};

// Two steps: the gateway login proves the password as md5Hex(name + md5Hex(password)) and returns
// a mark, a login range and the server list; the trade server login then proves it as
// md5Hex(md5Hex(password) + mark + range).
bool logIn(Customer& c, const std::string& name, int gatewayPort) {
  int gateway = connectTo(gatewayPort);
  std::string reply;
  bool ok = gateway >= 0 &&
            sendAll(gateway, "login@uName:" + name + "#uPwd:" + md5Hex(name + md5Hex(kPassword)) + "#@") &&
            readUntil(gateway, reply, "#@", 10s);
  if (gateway >= 0) ::close(gateway);
  if (!ok || reply.find("status:1") == std::string::npos) return false;
  std::string mark = tag(reply, "mark");
  std::string range = tag(reply, "loginrange");
  // The TRADE record: "TRADE|id|name|host|port|...".
  auto trade = reply.find("TRADE|");
  if (trade == std::string::npos) return false;
  // The record runs from "TRADE|" to the first & or # after it, or to the end of the reply.
  std::string record = reply.substr(trade, reply.find_first_of("&#", trade) - trade);
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    auto bar = record.find('|', start);
    fields.push_back(record.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (fields.size() < 5) return false;
  // Only the port field is used: connectTo always dials the loopback address, whatever host the
  // record names.
  c.fd = connectTo(std::atoi(fields[4].c_str()));
  std::string answer;
  return c.fd >= 0 &&
         sendAll(c.fd, "login@mark:" + md5Hex(md5Hex(kPassword) + mark + range) + "#name:" + name +
                           "#loginrange:" + range + "#@") &&
         readUntil(c.fd, answer, "#@", 10s) && answer.find("status:1") != std::string::npos;
}

// Takes every "@cid:N" of the reports as they come; the first one of an order is its acknowledgement.
void readReports(Customer& c, int client, std::chrono::seconds timeout) {
  std::string pending;
  auto deadline = Clock::now() + timeout;
  while (c.ackCount < kOrdersEach && Clock::now() < deadline) {
    pollfd p{c.fd, POLLIN, 0};
    // The 200 ms poll lets the deadline be checked again even while no reports arrive.
    if (::poll(&p, 1, 200) <= 0) continue;
    char buffer[65536];
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    auto now = Clock::now();
    pending.append(buffer, static_cast<std::size_t>(n));
    // Only reports up to the last complete "#@" are read; a tail after it waits in pending for the
    // next recv.
    std::size_t end = pending.rfind("#@");
    if (end == std::string::npos) continue;
    for (std::size_t at = pending.find("@cid:"); at != std::string::npos && at < end;
         at = pending.find("@cid:", at + 1)) {
      long cid = std::atol(pending.c_str() + at + 5);
      // Undoes the numbering of main: for client 3, reference 300042 gives index 42; anything
      // outside 0 to 499 is ignored.
      long index = cid - static_cast<long>(client) * 100000;
      if (index < 0 || index >= kOrdersEach) continue;
      auto& acked = c.acked[static_cast<std::size_t>(index)];
      // A later report of an acknowledged order keeps the first time, and all reports from one
      // recv share its time.
      if (acked == Clock::time_point{}) {
        acked = now;
        ++c.ackCount;
      }
    }
    pending.erase(0, end + 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  velmora::testing::TempDir dir;
  {
    std::ofstream accounts(dir.file("accounts.txt"));
    for (int i = 0; i < kClients; ++i) {
      accounts << "customer|bench" << i << "|bench" << i << "|" << md5Hex(kPassword) << "\n";
    }
  }
  auto child = startSandbox(argc, argv, kDescriptorLimit, {"--accounts", dir.file("accounts.txt")});
  if (!child) return 1;
  velmora::testing::SandboxChild& sandbox = *child;
  std::vector<Customer> customers(kClients);
  for (int i = 0; i < kClients; ++i) {
    customers[static_cast<std::size_t>(i)].sent.resize(kOrdersEach);
    customers[static_cast<std::size_t>(i)].acked.resize(kOrdersEach);
    if (!logIn(customers[static_cast<std::size_t>(i)], "bench" + std::to_string(i), sandbox.gatewayPort())) {
      std::fprintf(stderr, "bench%d cannot log in\n", i);
      return 1;
    }
  }

  // The control port and the login gateway, asked every 100 ms during the burst.
  std::atomic<bool> bursting{true};
  double slowestControl = 0;
  double slowestLogin = 0;
  int unanswered = 0;
  std::thread watcher([&] {
    while (bursting) {
      auto start = Clock::now();
      int control = connectTo(sandbox.adminPort());
      std::string answer;
      bool ok = control >= 0 && sendAll(control, "ports\n") && readUntil(control, answer, "\n", 30s);
      if (control >= 0) ::close(control);
      slowestControl = std::max(slowestControl, millisecondsSince(start));
      start = Clock::now();
      int gateway = connectTo(sandbox.gatewayPort());
      answer.clear();
      // When the control port did not answer, the login is not sent, so a round counts once in
      // unanswered and slowestLogin then holds only the connect time.
      ok = ok && gateway >= 0 && sendAll(gateway, "login@uName:bench0#uPwd:0#@") &&
           readUntil(gateway, answer, "loginresult@", 30s);
      if (gateway >= 0) ::close(gateway);
      slowestLogin = std::max(slowestLogin, millisecondsSince(start));
      if (!ok) ++unanswered;
      std::this_thread::sleep_for(100ms);
    }
  });

  auto burstStart = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&customers, i] {
      Customer& c = customers[static_cast<std::size_t>(i)];
      // The reader runs beside the sender, so reports are timed as they arrive instead of after
      // all 500 orders are written.
      std::thread reader([&c, i] { readReports(c, i, 600s); });
      for (int k = 0; k < kOrdersEach; ++k) {
        // Buy then sell: the position stays small, so the funds always cover the next order.
        std::string order = "neworder@CLN6||1|" + std::string(k % 2 == 0 ? "B" : "S") + "|M|" +
                            std::to_string(static_cast<long>(i) * 100000 + k) + "|";
        // The send time is stamped before the send, so each latency includes the time to write the
        // order.
        c.sent[static_cast<std::size_t>(k)] = Clock::now();
        // On a failed send the remaining orders are not sent, and the reader waits up to its 600 s
        // for reports that will not all come.
        if (!sendAll(c.fd, order)) break;
      }
      reader.join();
    });
  }
  for (auto& t : threads) t.join();
  // With no acknowledgement lastAck stays at burstStart, seconds is 0 and the rate printed is 0.
  auto lastAck = burstStart;
  std::vector<double> latencies;
  int acked = 0;
  for (const auto& c : customers) {
    for (int k = 0; k < kOrdersEach; ++k) {
      auto a = c.acked[static_cast<std::size_t>(k)];
      if (a == Clock::time_point{}) continue;
      ++acked;
      lastAck = std::max(lastAck, a);
      latencies.push_back(std::chrono::duration<double, std::milli>(a - c.sent[static_cast<std::size_t>(k)]).count());
    }
  }
  // The watcher stops only after the burst threads have joined, so it samples the whole burst.
  bursting = false;
  watcher.join();
  for (auto& c : customers) ::close(c.fd);
  std::sort(latencies.begin(), latencies.end());
  double seconds = std::chrono::duration<double>(lastAck - burstStart).count();
  // With all 50 000 latencies sorted, index 50000 × 99 / 100 = 49500 is the 99th percentile; -1
  // marks no acknowledgements.
  double p99 = latencies.empty() ? -1 : latencies[latencies.size() * 99 / 100];
  std::printf(
      "%d customers x %d market orders: %d acknowledged in %.2f s; control port slowest %.0f ms, "
      "gateway login slowest %.0f ms, %d unanswered\n",
      kClients, kOrdersEach, acked, seconds, slowestControl, slowestLogin, unanswered);
  std::printf("sandbox_orders orders_per_s=%.0f p99_ack_ms=%.1f\n", seconds > 0 ? acked / seconds : 0.0, p99);
  // The exit status is 0 only when every one of the 50 000 orders was acknowledged.
  return acked == kClients * kOrdersEach ? 0 : 1;
}
