#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct CliOptions {
  std::string root;    // install root; its bin/Config.ini gives the settings
  std::string server;  // HOST:PORT[:RANGE]
  std::string user;
  std::string passwordFile;  // first line is the password
  bool passwordFromStdin = false;
  bool quoteOnly = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

// Nothing, and a one-line reason in *error, when the arguments do not form
// a run. A password is never taken from the command line.
std::optional<CliOptions> parseCliOptions(const std::vector<std::string>& args, std::string* error);

// Empty when `root` is an install root (a folder with bin/Config.ini), else
// a one-line reason.
std::string installRootProblem(const std::string& root);

// A warning when the password file can be read or changed by other users
// (as ssh warns for keys); empty otherwise or when it cannot be examined.
std::string passwordFileWarning(const std::string& path);

extern const char* const kCliUsage;
// The options and, after them, kCliUsage.
std::string cliHelpText();

}  // namespace velmora::cli
