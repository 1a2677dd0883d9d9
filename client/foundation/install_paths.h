#pragma once

#include <string>

namespace velmora::shell {

// The folders of an installation, derived once from the folder of the running
// program and never changed afterwards. Folder paths end in "/", except
// installRoot.
struct InstallPaths {
  // The installation of the programs (bin/velmora, bin/horavel,
  // test/pingwell, update/velmora-update); the same as installRoot unless the
  // user's files live apart from the programs (a packaged installation).
  std::string programRoot;
  std::string programBinDir;  // the folder of velmora and horavel, ending in "/"
  std::string installRoot;
  std::string binDir;
  std::string dataDir;
  std::string updateDir;
  std::string testDir;
  std::string usrDir;

  // From the full path of the program, whatever its file name. Only one
  // trailing "bin" folder is removed to get the root; a program outside a
  // "bin" folder makes its own folder the root.
  static InstallPaths fromExecutable(const std::string& executablePath);

  // From an install root given directly (the headless client's --root).
  static InstallPaths fromRoot(const std::string& root);

  // For the running program (/proc/self/exe). When $VELMORA_USER_ROOT names
  // an absolute folder, the user's files (Config.ini, the server lists,
  // usr/, data/, update/UpdateList.ini) live there instead, and only the
  // programs are taken from the program's own installation.
  static InstallPaths forRunningProgram();
};

}  // namespace velmora::shell
