#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "client/gateway/connection/connection_timings.h"

namespace velmora::cli {

// The whole headless client: log in, build the connections, print what the
// main window receives as JSON lines on `out`, answer the commands read
// from `in`. Returns the exit status: 0 after "quit" or the end of input,
// 2 when the login fails, 64 for bad arguments.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           gateway::ConnectionTimings timings = {});

}  // namespace velmora::cli
