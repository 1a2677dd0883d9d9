// velmora-tool: small jobs for whoever installs the client.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "apps/velmora-tool/tool_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velmora::tool::runTool(args, std::cin, std::cout, std::cerr);
}
