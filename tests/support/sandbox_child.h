#pragma once

// velmora-sandbox as a child process under a file-descriptor limit, on
// ephemeral ports, for what an in-process sandbox cannot show: running out of
// descriptors without taking the test process with it. Header-only, so that
// the benchmarks use it too.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/eventually.h"

namespace velmora::testing {

class SandboxChild {
 public:
  // Starts `program` with RLIMIT_NOFILE set to `descriptorLimit` (and any
  // further flags) and waits (up to 10 s) for its line of ports.
  SandboxChild(const std::string& program, rlim_t descriptorLimit, const std::vector<std::string>& moreArgs = {}) {
    std::vector<std::string> args = {program,       "--no-state", "--gateway-port", "0", "--admin-port",      "0",
                                     "--base-port", "0",          "--seed",         "1", "--sim-interval-ms", "0"};
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    rlimit limit{descriptorLimit, descriptorLimit};
    m_pid = ::fork();
    if (m_pid == 0) {
      // Only async-signal-safe calls until exec.
      ::dup2(out[1], STDOUT_FILENO);
      ::close_range(3, ~0U, 0);
      ::setrlimit(RLIMIT_NOFILE, &limit);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    m_stdout = out[0];
    std::string line = readLine(std::chrono::seconds(10));
    m_gatewayPort = portOf(line, "gateway");
    m_adminPort = portOf(line, "admin");
  }

  ~SandboxChild() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
    if (m_stdout >= 0) ::close(m_stdout);
  }
  SandboxChild(const SandboxChild&) = delete;
  SandboxChild& operator=(const SandboxChild&) = delete;

  bool started() const { return m_gatewayPort > 0 && m_adminPort > 0; }
  int gatewayPort() const { return m_gatewayPort; }
  int adminPort() const { return m_adminPort; }
  pid_t pid() const { return m_pid; }

  // User and system CPU time the child has used so far, in seconds.
  double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    // After the command: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14 || i == 15) ticks += std::stol(field);
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  std::string readLine(std::chrono::milliseconds timeout) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + stretched(timeout);
    while (line.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{m_stdout, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
  }

  static int portOf(const std::string& json, const std::string& key) {
    std::size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return 0;
    return std::atoi(json.c_str() + at + key.size() + 3);
  }

  pid_t m_pid = -1;
  int m_stdout = -1;
  int m_gatewayPort = 0;
  int m_adminPort = 0;
};

}  // namespace velmora::testing
