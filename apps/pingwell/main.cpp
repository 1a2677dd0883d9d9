// pingwell: ranks the servers of an installed list by TCP connect time and
// writes the arranged list the client reads. Usage:
//   pingwell "MODE;INSTALLED_LIST;ARRANGED_LIST"
#include <iostream>
#include <string>
#include <vector>

#include "client/deploy/speed_test.h"
#include "platform/command_line.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  using namespace velmora;
  std::vector<std::string> pieces;
  bool verbose = false;
  CLI::App app(
      "Measures the TCP connect time of every server of an installed server list and writes the arranged list, "
      "fastest first. MODE 1 tries each server three times, 0 once. Started by the client.");
  platform::command_line::prepare(app, "pingwell");
  app.add_option("COMMAND", pieces, "MODE;INSTALLED_LIST;ARRANGED_LIST")->required();
  app.add_flag("--verbose", verbose, "also write the log to stderr");
  if (auto code = platform::command_line::parse(app, argc, argv)) return *code;
  platform::log::open("pingwell", verbose);
  // The client passes one argument; a shell may have split a path with
  // spaces, so the pieces are joined again.
  std::string argument;
  for (const auto& piece : pieces) argument += (argument.empty() ? "" : " ") + piece;
  platform::log::info("speed test " + argument);
  int code = deploy::runSpeedTest(argument, std::cerr);
  platform::log::info("ended with exit code " + std::to_string(code));
  return code;
}
