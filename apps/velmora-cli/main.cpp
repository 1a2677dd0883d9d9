// velmora-cli: the client without a window, for automation and tests.
#include <iostream>
#include <string>
#include <vector>

#include "apps/velmora-cli/cli_app.h"
#include "client/deploy/crash_handler.h"

int main(int argc, char** argv) {
  velmora::deploy::CCrashHandler::setProcessExceptionHandlers(velmora::deploy::crashDumpFallbackDir());
  std::vector<std::string> args(argv + 1, argv + argc);
  return velmora::cli::runCli(args, std::cin, std::cout, std::cerr);
}
