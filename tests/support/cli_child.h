#pragma once

// velmora-cli as a child process, for what an in-process client cannot
// show: a kill without any clean-up (SIGKILL) and a start over the same
// files. Its stdin and stdout are pipes; every output line is kept.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"

namespace velmora::testing {

class CliChild {
 public:
  CliChild(const std::string& program, const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    m_reader = std::thread([this] { readLines(); });
  }
  ~CliChild() {
    kill(SIGKILL);
    if (m_stdin >= 0) ::close(m_stdin);
    if (m_reader.joinable()) m_reader.join();
    if (m_stdout >= 0) ::close(m_stdout);
  }
  CliChild(const CliChild&) = delete;
  CliChild& operator=(const CliChild&) = delete;

  bool started() const { return m_pid > 0; }
  void send(const std::string& line) {
    std::string text = line + "\n";
    if (m_stdin >= 0) (void)!::write(m_stdin, text.data(), text.size());
  }
  // Ends the child with the signal and reaps it; nothing when it has ended.
  void kill(int signal) {
    if (m_pid <= 0) return;
    ::kill(m_pid, signal);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  // Sends the signal and waits up to `timeout` for the exit: its exit code,
  // 128 + the signal that ended it, or -1 when it had to be killed.
  int endWith(int signal, std::chrono::milliseconds timeout) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, signal);
    int status = 0;
    bool ended = eventually([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeout);
    if (!ended) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // "quit", then waits for the exit.
  void quit() {
    if (m_pid <= 0) return;
    send("quit");
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(m_lock);
    return m_lines;
  }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& line : lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  bool saw(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const {
    return eventually([&] { return count(text) > 0; }, timeout);
  }
  // The first line holding `text` after line `from`.
  std::string lineWith(const std::string& text, std::size_t from = 0) const {
    auto all = lines();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].find(text) != std::string::npos) return all[i];
    }
    return {};
  }

 private:
  void readLines() {
    std::string pending;
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::lock_guard lock(m_lock);
        m_lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }

  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_stdout = -1;
  std::thread m_reader;
  mutable std::mutex m_lock;
  std::vector<std::string> m_lines;
};

}  // namespace velmora::testing
