// velmora-cli: the client without a window, for automation and tests.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "apps/velmora-cli/cli_app.h"
#include "apps/velmora-cli/cli_options.h"
#include "apps/velmora-cli/stop_signals.h"
#include "client/deploy/crash_handler.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  using namespace velmora;
  deploy::CCrashHandler::setProcessExceptionHandlers(deploy::crashDumpFallbackDir());
  std::vector<std::string> args(argv + 1, argv + argc);
  // The log is opened here, not in runCli, which the tests run in-process.
  auto options = cli::parseCliOptions(args, nullptr);
  if (options && !options->help && !options->version) {
    platform::log::open("velmora-cli", options->verbose);
    platform::log::info("started");
  }
  cli::StopSignals stop;
  cli::StopAwareInput input(STDIN_FILENO, stop.fd());
  std::istream in(&input);
  int code = cli::runCli(args, in, std::cout, std::cerr);
  platform::log::info("ended with exit code " + std::to_string(code));
  return code;
}
