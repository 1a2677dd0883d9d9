#pragma once

// The velmora-sandbox program as a child process and plain loopback sockets
// to it, for the benchmarks that load the sandbox itself. Header-only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/sandbox_child.h"

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

// The program named on the command line, else the build's, started under a
// descriptor limit of `descriptorLimit`; null (with the reason on stderr)
// when it does not start.
inline std::unique_ptr<testing::SandboxChild> startSandbox(int argc, char** argv, rlim_t descriptorLimit,
                                                           const std::vector<std::string>& moreArgs = {}) {
  std::string program = argc > 1 ? argv[1] : VELMORA_BINARY_DIR "/sandbox/velmora-sandbox";
  auto sandbox = std::make_unique<testing::SandboxChild>(program, descriptorLimit, moreArgs);
  if (sandbox->started()) return sandbox;
  std::fprintf(stderr, "cannot start %s\n", program.c_str());
  return nullptr;
}

inline int connectTo(int port) {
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

inline bool sendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads into `answer` until it holds `needle` or the time is up.
inline bool readUntil(int fd, std::string& answer, const std::string& needle, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (answer.find(needle) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[8192];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

inline double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace velmora::bench
