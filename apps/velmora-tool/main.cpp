// velmora-tool: small jobs for whoever installs the client.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "apps/velmora-tool/tool_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return velmora::tool::runTool(args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // Out of memory and the like: one line, never an abort.
    std::cerr << "velmora-tool: " << e.what() << "\n";
    return 1;
  }
}
