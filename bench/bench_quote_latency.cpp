// A price change at light load, from the sandbox's push to the client's hub:
// velmora-cli (a child process, logged in to a sandbox child) prints every
// hub message as it is delivered; with the sandbox's own quote walk paused,
// the control port sets one price at a time and the time until the client
// prints the quote carrying it is taken. The send of the control command is
// the start, so the figures are an upper bound of push-to-hub.
// Usage: bench_quote_latency [SAMPLES]
// Last line: latency samples=N median_ms=... p99_ms=... max_ms=...
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>

#include "bench/cli_session.h"

using namespace std::chrono_literals;
using velmora::bench::Clock;

namespace {

constexpr const char* kCode = "CLN6";

struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  std::string last;
  Clock::time_point at;
  bool any = false;
};

std::string priceText(int cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = argc > 1 ? std::atoi(argv[1]) : 300;
  Seen seen;
  velmora::bench::CliSession session(
      velmora::bench::binaryDir(), -1, [&](const std::string& line, Clock::time_point at) {
        std::size_t quote = line.find("\"quote\":{");
        if (quote == std::string::npos || velmora::bench::jsonText(line, "code", quote) != kCode) return;
        std::lock_guard lock(seen.mutex);
        seen.last = velmora::bench::jsonText(line, "last", quote);
        seen.at = at;
        seen.any = true;
        seen.changed.notify_all();
      });
  if (!session.started()) {
    std::fprintf(stderr, "cannot start the sandbox and the client\n");
    return 1;
  }
  {
    std::unique_lock lock(seen.mutex);
    if (!seen.changed.wait_for(lock, 30s, [&] { return seen.any; })) {
      std::fprintf(stderr, "no quote of %s from the client\n", kCode);
      return 1;
    }
  }
  session.admin("pause-quotes");
  std::this_thread::sleep_for(500ms);

  std::mt19937 random(7);
  std::uniform_int_distribution<int> jitter(0, 37);
  std::vector<double> ms;
  for (int i = 0; i < samples; ++i) {
    std::string price = priceText(4000 + (i % 2 == 0 ? i : 2000 + i));
    auto start = Clock::now();
    std::string answer = session.admin(std::string("price ") + kCode + " " + price);
    if (answer.rfind("ok", 0) != 0) {
      std::fprintf(stderr, "price: %s\n", answer.c_str());
      return 1;
    }
    std::unique_lock lock(seen.mutex);
    if (!seen.changed.wait_for(lock, 3s, [&] { return seen.last == price; })) {
      std::fprintf(stderr, "price %s never reached the hub\n", price.c_str());
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(seen.at - start).count());
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + jitter(random)));
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  std::printf("latency samples=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", ms.size(), at(0.5), at(0.99), ms.back());
  return 0;
}
