#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace velmora::tool {

// Runs one command line of velmora-tool; returns the exit status. Errors are
// one line on `err`.
// The commands, for --help.
extern const char* const kToolUsage;

int runTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace velmora::tool
