// velmora-update: installs the release that the update list names, after
// checking its signature, digest and version, once no client of the
// installation runs; then starts the client again.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "client/deploy/updater.h"
#include "platform/command_line.h"
#include "platform/log.h"
#include "platform/system_paths.h"

namespace {

// Each line of the updater's report goes to stderr and to the log.
class LogLines : public std::stringbuf {
 protected:
  int sync() override {
    std::string text = str();
    str("");
    std::cerr << text << std::flush;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) velmora::platform::log::info(line);
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  deploy::UpdaterOptions options;
  // Installed as <root>/update/velmora-update.
  std::filesystem::path folder = std::filesystem::path(platform::paths::executablePath()).parent_path();
  options.root = (folder.filename() == "update" ? folder.parent_path() : folder).string();
  bool noStart = false;
  bool verbose = false;
  CLI::App app(
      "Downloads the update list named by [Update] UpdateListUrl of bin/Config.ini, checks its signature, the "
      "package's SHA-256 and version, stages the release and installs it once no client of the installation runs "
      "(running clients are never ended). Prints \"staged\" on stdout when the release waits for them.\n"
      "Exit codes: 0 installed, 2 not reached, 3 refused (nothing changed), 4 failed, 5 a package manager's "
      "installation, 64 bad usage.");
  platform::command_line::prepare(app, "velmora-update");
  app.add_option("--root", options.root, "the installation (default: the folder above this program's)");
  app.add_flag("--no-start", noStart, "do not start the client after the install");
  app.add_flag("--verbose", verbose, "also write the log to stderr");
  if (auto code = platform::command_line::parse(app, argc, argv)) return *code;
  options.startClient = !noStart;
  options.progress = &std::cout;
  platform::log::open("velmora-update", verbose);
  platform::log::info("updating " + options.root);
  LogLines buffer;
  std::ostream log(&buffer);
  int code = deploy::runUpdater(options, log);
  log.flush();
  platform::log::info("ended with exit code " + std::to_string(code));
  return code;
}
