// velmora-sandbox: the local simulated brokerage. Prints the ports as one
// JSON line, then serves until SIGINT or SIGTERM.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/log.h"
#include "sandbox/sandbox.h"

namespace {
// Enough for the largest connection cap and its reserve.
constexpr rlim_t kWantedDescriptors = 20000;
}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::sandbox;
  namespace platform = velmora::platform;
  CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::cout << helpText();
    return 0;
  }
  if (line.version) {
    std::cout << platform::command_line::versionText("velmora-sandbox") << "\n";
    return 0;
  }
  if (!line.error.empty()) {
    std::cerr << "velmora-sandbox: " << line.error << "\n";
    return platform::command_line::kExitUsage;
  }
  platform::log::open("velmora-sandbox", line.verbose);
  // The serving thread inherits this mask; the signals are taken below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // Every client holds a dozen connections: take all the descriptors the
  // hard limit allows (the connection cap follows what is granted).
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < std::min(limit.rlim_max, kWantedDescriptors)) {
    limit.rlim_cur = std::min(limit.rlim_max, kWantedDescriptors);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }

  Sandbox sandbox;
  std::string error;
  std::vector<std::string> warnings;
  if (!sandbox.start(line.options, &error, &warnings)) {
    platform::log::error("did not start: " + error);
    for (const auto& w : warnings) std::cerr << "velmora-sandbox: " << w << "\n";
    std::cerr << "velmora-sandbox: " << error << "\n";
    return 1;
  }
  for (const auto& w : warnings) std::cerr << "velmora-sandbox: " << w << "\n";
  std::cout << sandbox.ports().toJson() << std::endl;
  platform::log::info("serving " + sandbox.ports().toJson());

  int received = 0;
  sigwait(&stopSignals, &received);
  platform::log::info("stopping on signal " + std::to_string(received));
  sandbox.stop();
  return 0;
}
