#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "apps/velmora-tool/tool_commands.h"

namespace velmora::testing {

// Runs one velmora-tool command line in-process with `input` on stdin;
// returns the exit status and leaves what it printed in out and err.
inline int runTool(const std::vector<std::string>& args, const std::string& input, std::string& out, std::string& err) {
  std::istringstream in(input);
  std::ostringstream o;
  std::ostringstream e;
  int rc = velmora::tool::runTool(args, in, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

}  // namespace velmora::testing
