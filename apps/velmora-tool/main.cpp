// velmora-tool: small jobs for whoever installs the client.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "apps/velmora-tool/tool_commands.h"
#include "platform/command_line.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  using namespace velmora;
  bool verbose = false;
  CLI::App app(
      "Small jobs for whoever installs the client: encrypted containers, password digests, server lists, "
      "signed releases. Bad usage exits 64.");
  platform::command_line::prepare(app, "velmora-tool");
  app.add_flag("--verbose", verbose, "also write the log to stderr");
  // Everything from the command on is the command's own.
  app.prefix_command();
  app.footer(tool::kToolUsage);
  if (auto code = platform::command_line::parse(app, argc, argv)) return *code;
  platform::log::open("velmora-tool", verbose);
  std::vector<std::string> args = app.remaining();
  platform::log::info("command " + (args.empty() ? std::string("(none)") : args.front()));
  try {
    int code = tool::runTool(args, std::cin, std::cout, std::cerr);
    platform::log::info("ended with exit code " + std::to_string(code));
    return code;
  } catch (const std::exception& e) {
    // Out of memory and the like: one line, never an abort.
    std::cerr << "velmora-tool: " << e.what() << "\n";
    platform::log::error(std::string("failed: ") + e.what());
    return 1;
  }
}
