// velmora-update: installs the release that the update list names, after
// checking its signature and digest, then starts the client again.
// Usage: velmora-update [--root DIR] [--client-pid PID] [--no-start]
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "client/deploy/updater.h"
#include "platform/system_paths.h"

int main(int argc, char** argv) {
  using namespace velmora;
  deploy::UpdaterOptions options;
  // Installed as <root>/update/velmora-update.
  std::filesystem::path folder = std::filesystem::path(platform::paths::executablePath()).parent_path();
  options.root = (folder.filename() == "update" ? folder.parent_path() : folder).string();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      options.root = argv[++i];
    } else if (std::strcmp(argv[i], "--client-pid") == 0 && i + 1 < argc) {
      options.clientPid = static_cast<pid_t>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--no-start") == 0) {
      options.startClient = false;
    } else {
      std::cerr << "usage: velmora-update [--root DIR] [--client-pid PID] [--no-start]\n";
      return 64;
    }
  }
  return deploy::runUpdater(options, std::cerr);
}
