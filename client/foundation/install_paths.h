#pragma once

#include <string>

namespace velmora::shell {

// The folders of an installation, derived once from the folder of the running
// program and never changed afterwards. Folder paths end in "/", except
// installRoot.
struct InstallPaths {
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

  // For the running program (/proc/self/exe).
  static InstallPaths forRunningProgram();
};

}  // namespace velmora::shell
