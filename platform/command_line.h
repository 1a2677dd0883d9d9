#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

// One convention for every program's command line: CLI11 parses it; --help
// and --version answer on stdout and exit 0; bad usage says why on stderr
// and exits 64 (EX_USAGE).
namespace velmora::platform::command_line {

inline constexpr int kExitUsage = 64;

// "<program> <version>".
std::string versionText(const std::string& program);

// An application with --version and a one-line description; the caller
// adds its options.
void prepare(CLI::App& app, const std::string& program);

// Parses; nothing when the program goes on, else the exit code to return
// now (help or version shown: 0; bad usage: 64).
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv);

}  // namespace velmora::platform::command_line
