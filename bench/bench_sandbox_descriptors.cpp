// velmora-sandbox out of file descriptors: started under a descriptor limit
// of 256 (as `ulimit -n 256`), it gets 400 connections to its login gateway.
// Measured: the sandbox's CPU use while they stay open, how fast its control
// port answers meanwhile, and how soon after they close a login is served.
// Usage: bench_sandbox_descriptors [PATH/velmora-sandbox]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/sandbox_bench.h"

namespace {

using namespace std::chrono_literals;
using namespace velmora::bench;

constexpr int kConnections = 400;
constexpr rlim_t kDescriptorLimit = 256;

// Sends `request` and waits up to `timeout` for an answer holding `needle`.
bool exchange(int fd, const std::string& request, const std::string& needle, std::chrono::milliseconds timeout) {
  std::string answer;
  return fd >= 0 && sendAll(fd, request) && readUntil(fd, answer, needle, timeout);
}

}  // namespace

int main(int argc, char** argv) {
  auto child = startSandbox(argc, argv, kDescriptorLimit);
  if (!child) return 1;
  velmora::testing::SandboxChild& sandbox = *child;
  std::vector<int> crowd;
  for (int i = 0; i < kConnections; ++i) crowd.push_back(connectTo(sandbox.gatewayPort()));
  std::this_thread::sleep_for(500ms);  // let the sandbox meet them

  // CPU over three seconds while the control port is asked every 100 ms.
  double cpuBefore = sandbox.cpuSeconds();
  auto windowStart = Clock::now();
  double slowest = 0;
  int unanswered = 0;
  int asked = 0;
  while (Clock::now() - windowStart < 3s) {
    auto start = Clock::now();
    int control = connectTo(sandbox.adminPort());
    bool answered = exchange(control, "ports\n", "\n", 5s);
    if (control >= 0) ::close(control);
    ++asked;
    if (answered) {
      slowest = std::max(slowest, millisecondsSince(start));
    } else {
      ++unanswered;
    }
    std::this_thread::sleep_for(100ms);
  }
  double window = std::chrono::duration<double>(Clock::now() - windowStart).count();
  double cpuPercent = 100.0 * (sandbox.cpuSeconds() - cpuBefore) / window;

  for (int fd : crowd) {
    if (fd >= 0) ::close(fd);
  }
  auto closed = Clock::now();
  double back = -1;
  while (Clock::now() - closed < 10s) {
    int gateway = connectTo(sandbox.gatewayPort());
    // A wrong digest is enough: any login answer shows the gateway serving.
    bool served = exchange(gateway, "login@uName:demo#uPwd:0#@", "loginresult@", 1s);
    if (gateway >= 0) ::close(gateway);
    if (served) {
      back = millisecondsSince(closed);
      break;
    }
    std::this_thread::sleep_for(20ms);
  }

  std::printf(
      "sandbox, ulimit -n %d, %d gateway connections: CPU %.1f %%, control port answered %d of %d, "
      "slowest %.1f ms; login served %.0f ms after they closed\n",
      static_cast<int>(kDescriptorLimit), kConnections, cpuPercent, asked - unanswered, asked, slowest, back);
  return 0;
}
