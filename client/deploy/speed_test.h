#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "client/deploy/server_entry.h"
#include "client/foundation/install_paths.h"

namespace velmora::deploy {

// The speed-test program's command line, one argument after the program:
// "<mode>;<installed list path>;<arranged list path>". The mode is the text
// before the first ";", the arranged path the text after the last ";", the
// installed path everything between (so it may itself hold ";").
struct SpeedTestCommand {
  int mode = 1;  // 1: thorough (first run, refresh); 0: quick (background test)
  std::string installedListPath;
  std::string arrangedListPath;
};

std::string formatSpeedTestCommand(const SpeedTestCommand& command);
std::optional<SpeedTestCommand> parseSpeedTestCommand(const std::string& argument);

// Where the client finds the program and the lists of a trading mode.
std::string speedTestProgramPath(const shell::InstallPaths& paths);
std::string installedListPath(const shell::InstallPaths& paths, bool live);
std::string arrangedListPath(const shell::InstallPaths& paths, bool live);
SpeedTestCommand speedTestCommandFor(const shell::InstallPaths& paths, bool live, int mode);

// TCP connect time to host:port: the best of `tries` attempts, each bounded
// by `timeout`. Nothing when no attempt connected. Blocks the caller.
std::optional<std::chrono::microseconds> measureConnectTime(const std::string& host, int port, int tries,
                                                            std::chrono::milliseconds timeout);

struct SpeedTestOptions {
  int tries = 3;
  std::chrono::milliseconds timeout{1000};
};
// Options by mode: mode 1 tries each server three times, mode 0 once.
SpeedTestOptions speedTestOptionsFor(int mode);

// Measures every entry at the same time (one thread each) and returns them
// fastest first; unreachable entries follow in their original order.
std::vector<ServerEntry> rankServers(const std::vector<ServerEntry>& entries, const SpeedTestOptions& options);

// The whole program: reads the installed list with the container key of the
// Config.ini in the installed list's folder, ranks it and writes the
// arranged list. Exit status 0 when written; nothing is written when the
// installed list cannot be read. One line on `err` for each failure.
int runSpeedTest(const std::string& argument, std::ostream& err);

}  // namespace velmora::deploy
