/*
 * Starts a program directly with posix_spawn, passing argv[0] as the program path and the current
 * environment, and reaps it with waitpid.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>

extern char** environ;

namespace velmora::platform::process {

std::optional<pid_t> start(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The path is used as given; posix_spawn does no PATH search.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  return pid;
}

std::optional<int> wait(pid_t pid) {
  int status = 0;
  pid_t r = 0;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // A process ended by a signal gives nothing, just like a failed wait.
  if (r != pid || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::optional<int> run(const std::string& program, const std::vector<std::string>& args) {
  auto pid = start(program, args);
  if (!pid) return std::nullopt;
  return wait(*pid);
}

}  // namespace velmora::platform::process
