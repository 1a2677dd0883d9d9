// A quote flood through the real sockets: velmora-cli (pinned to one core)
// logged in to a sandbox that pushes far more quotes than one core decodes.
// Measured: how much the client's resident memory grows from before the
// flood to its peak (during the flood and until it has caught up), and how
// long after the flood ends every contract shows the sandbox's last price
// on the client's hub. The shed count is the client's own: the sum over its
// market connections of the last "marketShed" each reported.
// Usage: bench_overload [QUOTES_PER_S [SECONDS [CORE]]]   (CORE: the client's;
// the last core this program may use unless given)
// Last line: overload quotes_per_s=... rss_growth_mb=... fresh_after_ms=... shed=...
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>

#include "bench/cli_session.h"

using namespace std::chrono_literals;
using velmora::bench::Clock;

namespace {

struct Shown {
  std::string last;
  Clock::time_point at;  // when `last` was first shown
};

struct ClientView {
  std::mutex mutex;
  std::map<std::string, Shown> quotes;
  std::map<int, long long> shedBy;  // the last count of each market connection
};

std::map<std::string, std::string> parseLast(const std::string& answer) {
  std::map<std::string, std::string> out;
  std::istringstream words(answer);
  std::string w;
  words >> w;  // ok
  while (words >> w) {
    auto eq = w.find('=');
    if (eq != std::string::npos) out[w.substr(0, eq)] = w.substr(eq + 1);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  long rate = argc > 1 ? std::atol(argv[1]) : 300000;
  double seconds = argc > 2 ? std::atof(argv[2]) : 8.0;
  cpu_set_t own;
  CPU_ZERO(&own);
  bool pinned = ::sched_getaffinity(0, sizeof own, &own) == 0;
  int lastCore = 0;
  for (int c = 0; pinned && c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &own)) lastCore = c;
  }
  int core = argc > 3 ? std::atoi(argv[3]) : lastCore;

  // The sandbox and this program keep off the client's core.
  if (pinned && CPU_COUNT(&own) > 1) {
    CPU_CLR(core, &own);
    ::sched_setaffinity(0, sizeof own, &own);
  }

  ClientView view;
  velmora::bench::CliSession session(
      velmora::bench::binaryDir(), core, [&](const std::string& line, Clock::time_point at) {
        if (std::size_t shed = line.find("\"marketShed\":"); shed != std::string::npos) {
          std::size_t id = line.find("\"connection\":");
          std::lock_guard lock(view.mutex);
          if (id != std::string::npos) {
            view.shedBy[std::atoi(line.c_str() + id + 13)] = std::atoll(line.c_str() + shed + 13);
          }
        }
        std::size_t quote = line.find("\"quote\":{");
        if (quote == std::string::npos) return;
        std::string code = velmora::bench::jsonText(line, "code", quote);
        std::string last = velmora::bench::jsonText(line, "last", quote);
        if (code.empty() || last.empty()) return;
        std::lock_guard lock(view.mutex);
        Shown& shown = view.quotes[code];
        if (shown.last != last) shown = {last, at};
      });
  if (!session.started()) {
    std::fprintf(stderr, "cannot start the sandbox and the client\n");
    return 1;
  }
  std::size_t contracts = parseLast(session.admin("last")).size();
  auto loginDeadline = Clock::now() + 30s;
  for (;;) {
    {
      std::lock_guard lock(view.mutex);
      if (view.quotes.size() >= contracts) break;
    }
    if (Clock::now() > loginDeadline) {
      std::fprintf(stderr, "the client did not show every contract\n");
      return 1;
    }
    std::this_thread::sleep_for(50ms);
  }
  session.admin("pause-quotes");
  std::this_thread::sleep_for(1s);
  double rssBefore = velmora::bench::rssMiB(session.pid());

  auto start = Clock::now();
  std::string answer = session.admin("flood " + std::to_string(rate) + " " + std::to_string(seconds));
  if (answer != "ok") {
    std::fprintf(stderr, "flood: %s\n", answer.c_str());
    return 1;
  }
  auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  double peak = rssBefore;
  while (session.admin("flood").find("running") != std::string::npos) {
    peak = std::max(peak, velmora::bench::rssMiB(session.pid()));
    std::this_thread::sleep_for(20ms);
  }
  std::string status = session.admin("flood");
  long long sent = std::atoll(status.c_str() + status.find("sent=") + 5);
  auto final = parseLast(session.admin("last"));

  // Every contract's last price, as the sandbox has it now, on the client.
  double freshAfter = -1;
  auto deadline = Clock::now() + 30s;
  while (Clock::now() < deadline) {
    peak = std::max(peak, velmora::bench::rssMiB(session.pid()));
    std::unique_lock lock(view.mutex);
    bool all = true;
    Clock::time_point latest = end;
    for (const auto& [code, price] : final) {
      auto it = view.quotes.find(code);
      if (it == view.quotes.end() || it->second.last != price) {
        all = false;
        break;
      }
      latest = std::max(latest, it->second.at);
    }
    if (all) {
      freshAfter = std::chrono::duration<double, std::milli>(latest - end).count();
      break;
    }
    lock.unlock();
    std::this_thread::sleep_for(5ms);
  }
  if (freshAfter < 0) {
    std::lock_guard lock(view.mutex);
    for (const auto& [code, price] : final) {
      auto it = view.quotes.find(code);
      std::fprintf(stderr, "not fresh: %s sandbox %s client %s\n", code.c_str(), price.c_str(),
                   it == view.quotes.end() ? "-" : it->second.last.c_str());
    }
  }
  // The client may still hold a backlog it works through after the prices
  // are fresh; its memory is looked at a little longer.
  for (int i = 0; i < 25; ++i) {
    peak = std::max(peak, velmora::bench::rssMiB(session.pid()));
    std::this_thread::sleep_for(20ms);
  }
  long long shed = 0;
  {
    std::lock_guard lock(view.mutex);
    for (const auto& [connection, count] : view.shedBy) shed += count;
  }
  std::printf("overload quotes_per_s=%.0f rss_growth_mb=%.1f fresh_after_ms=%.0f shed=%lld\n",
              static_cast<double>(sent) / seconds, peak - rssBefore, freshAfter, shed);
  return 0;
}
