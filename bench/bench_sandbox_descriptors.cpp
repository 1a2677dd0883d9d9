// velmora-sandbox out of file descriptors: started under a descriptor limit
// of 256 (as `ulimit -n 256`), it gets 400 connections to its login gateway.
// Measured: the sandbox's CPU use while they stay open, how fast its control
// port answers meanwhile, and how soon after they close a login is served.
// Usage: bench_sandbox_descriptors [PATH/velmora-sandbox]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sandbox_child.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kConnections = 400;
constexpr rlim_t kDescriptorLimit = 256;

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `request` and waits up to `timeout` for an answer holding `needle`.
bool exchange(int fd, const std::string& request, const std::string& needle, std::chrono::milliseconds timeout) {
  if (fd < 0 || ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    return false;
  }
  std::string answer;
  auto deadline = Clock::now() + timeout;
  while (answer.find(needle) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 1 ? argv[1] : VELMORA_BINARY_DIR "/sandbox/velmora-sandbox";
  velmora::testing::SandboxChild sandbox(program, kDescriptorLimit);
  if (!sandbox.started()) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return 1;
  }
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
