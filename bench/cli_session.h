/*
 * Starts a velmora-sandbox child under a descriptor limit of 4096 and a velmora-cli child logged
 * in to its gateway from a scratch root under /tmp. The client's stdin and stdout are pipes: say
 * writes lines in, and readLines, on m_reader, cuts stdout into lines and hands each to the
 * LineHandler with the time of the read that completed it. The destructor ends the client first,
 * then the reader, and the sandbox last, since m_sandbox is the first member and so the last
 * destroyed.
 */
#pragma once

// velmora-cli logged in to a velmora-sandbox, both as child processes talking
// through real sockets, for the measurements of the whole quote path. The
// client's JSON lines are read on a thread of their own and handed to a
// callback with the time they were read. Header-only, for the benchmarks.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sandbox_child.h"

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

// Where velmora-sandbox and velmora-cli are: $VELMORA_BENCH_BINARIES (a
// build folder, or a copy of one kept to compare with), else this build.
inline std::string binaryDir() {
  const char* chosen = std::getenv("VELMORA_BENCH_BINARIES");
  // An unset or empty variable both fall back to the build's own folder.
  return chosen != nullptr && *chosen != 0 ? chosen : VELMORA_BINARY_DIR;
}

// One line to the sandbox's control port and its one-line answer.
inline std::string adminCommand(int port, const std::string& line) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string request = line + "\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      while (answer.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(fd);
  if (auto end = answer.find('\n'); end != std::string::npos) answer.resize(end);
  return answer;
}

// Resident memory of a process in MiB, or -1.
inline double rssMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // VmRSS is given in kB, so "VmRSS:   20480 kB" gives 20.0; a missing file or line gives -1.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return -1;
}

// The value of "key":"value" in a JSON line behind `from`, or empty.
inline std::string jsonText(const std::string& line, const char* key, std::size_t from = 0) {
  // Only string values match, and the value ends at the next quote: for {"sym":"CLN6"} and key
  // "sym" the result is CLN6.
  std::string needle = std::string("\"") + key + "\":\"";
  std::size_t at = line.find(needle, from);
  if (at == std::string::npos) return {};
  at += needle.size();
  std::size_t end = line.find('"', at);
  return end == std::string::npos ? std::string() : line.substr(at, end - at);
}

// velmora-cli as a customer of the sandbox, optionally pinned to one core.
class CliSession {
 public:
  using LineHandler = std::function<void(const std::string& line, Clock::time_point readAt)>;

  CliSession(const std::string& binaryDir, int pinnedCore, LineHandler onLine)
      : m_sandbox(binaryDir + "/sandbox/velmora-sandbox", 4096), m_onLine(std::move(onLine)) {
    // On either early return m_pid stays -1, so started() reports false and the destructor only
    // removes what exists.
    if (!m_sandbox.started()) return;
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    m_root = pattern;
    std::filesystem::create_directories(m_root + "/bin");
    std::filesystem::create_directories(m_root + "/usr");
    std::ofstream(m_root + "/bin/Config.ini") << "[security]\nContainerKey="
                                                 "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n";
    std::string data = "XDG_DATA_HOME=" + m_root + "/data";
    // The argument and environment arrays are built before fork, so the child only duplicates
    // descriptors, opens /dev/null and executes.
    std::vector<std::string> args = {binaryDir + "/apps/velmora-cli/velmora-cli",
                                     "--root",
                                     m_root,
                                     "--server",
                                     "127.0.0.1:" + std::to_string(m_sandbox.gatewayPort()),
                                     "--user",
                                     "demo",
                                     "--password-stdin"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The client sees only these two variables, so its data folder is under the scratch root.
    std::vector<std::string> env = {data, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the client; dup2 clears the flag on
    // descriptors 0, 1 and 2, so those survive execve.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // With no core chosen the set stays empty and sched_setaffinity is not called.
    if (pinnedCore >= 0) CPU_SET(pinnedCore, &cpus);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      if (pinnedCore >= 0) ::sched_setaffinity(0, sizeof cpus, &cpus);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    // The reader starts before the password is written, so no early output goes unread.
    m_reader = std::thread([this] { readLines(); });
    // The client was started with --password-stdin, so the first line it reads is the password.
    say("demo123");
  }

  ~CliSession() {
    if (m_pid > 0) {
      say("quit");
      // Gives the client 50 × 100 ms, five seconds, to exit after quit before it is killed.
      for (int i = 0; i < 50; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
          m_pid = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
      }
    }
    // Closing stdin first and joining the reader before closing stdout keeps m_stdout open for as
    // long as readLines can still read it; the reader returns on end of file once the client is
    // gone.
    if (m_stdin >= 0) ::close(m_stdin);
    if (m_reader.joinable()) m_reader.join();
    if (m_stdout >= 0) ::close(m_stdout);
    if (!m_root.empty()) std::filesystem::remove_all(m_root);
  }
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  bool started() const { return m_pid > 0; }
  pid_t pid() const { return m_pid; }
  int adminPort() const { return m_sandbox.adminPort(); }
  std::string admin(const std::string& line) const { return adminCommand(m_sandbox.adminPort(), line); }
  void say(const std::string& line) {
    std::string text = line + "\n";
    (void)!::write(m_stdin, text.data(), text.size());
  }

 private:
  void readLines() {
    std::string pending;
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
      if (n <= 0) return;
      auto now = Clock::now();
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t from = 0;
      // Each complete line goes out with the same read time; a line without its newline yet stays
      // in pending for the next read.
      for (std::size_t end; (end = pending.find('\n', from)) != std::string::npos; from = end + 1) {
        m_onLine(pending.substr(from, end - from), now);
      }
      pending.erase(0, from);
    }
  }

  testing::SandboxChild m_sandbox;
  LineHandler m_onLine;
  std::string m_root;
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_stdout = -1;
  std::thread m_reader;
};

}  // namespace velmora::bench
