// velmora-sandbox: the local simulated brokerage. Prints the ports as one
// JSON line, then serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "sandbox/sandbox.h"

int main(int argc, char** argv) {
  using namespace velmora::sandbox;
  CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::cout << helpText();
    return 0;
  }
  if (!line.error.empty()) {
    std::cerr << "velmora-sandbox: " << line.error << "\n";
    return 2;
  }
  // The serving thread inherits this mask; the signals are taken below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  Sandbox sandbox;
  std::string error;
  std::vector<std::string> warnings;
  if (!sandbox.start(line.options, &error, &warnings)) {
    for (const auto& w : warnings) std::cerr << "velmora-sandbox: " << w << "\n";
    std::cerr << "velmora-sandbox: " << error << "\n";
    return 1;
  }
  for (const auto& w : warnings) std::cerr << "velmora-sandbox: " << w << "\n";
  std::cout << sandbox.ports().toJson() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  sandbox.stop();
  return 0;
}
