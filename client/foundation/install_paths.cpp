/*
 * Derives the folder set of an installation from either the running program's path or a given
 * root. fromExecutable and fromRoot each settle a root and a bin folder and pass them to withRoot,
 * which derives every other folder from the root. forRunningProgram may then swap in a user root
 * from the environment while keeping the program folders of the executable's own installation.
 */
#include "client/foundation/install_paths.h"

#include <cstdlib>

#include "platform/system_paths.h"

namespace velmora::shell {

namespace {

// The program folders start equal to the user folders; only forRunningProgram sets them apart
// afterwards.
InstallPaths withRoot(std::string root, std::string binDir) {
  InstallPaths p;
  p.installRoot = std::move(root);
  p.programRoot = p.installRoot;
  p.binDir = std::move(binDir);
  p.programBinDir = p.binDir;
  p.dataDir = p.installRoot + "/data/";
  p.updateDir = p.installRoot + "/update/";
  p.testDir = p.installRoot + "/test/";
  p.usrDir = p.installRoot + "/usr/";
  return p;
}

}  // namespace

InstallPaths InstallPaths::fromExecutable(const std::string& executablePath) {
  auto slash = executablePath.rfind('/');
  // The bin folder keeps its trailing slash; a bare file name without any slash yields "./".
  std::string binDir = slash == std::string::npos ? std::string("./") : executablePath.substr(0, slash + 1);
  // Example: "/opt/v/bin/velmora" gives binDir "/opt/v/bin/", root "/opt/v/bin", and then "/opt/v"
  // once the "/bin" suffix is cut.
  std::string root = binDir.substr(0, binDir.size() - 1);  // without the trailing "/"
  const std::string binSuffix = "/bin";
  if (root.size() >= binSuffix.size() &&
      root.compare(root.size() - binSuffix.size(), binSuffix.size(), binSuffix) == 0) {
    root.resize(root.size() - binSuffix.size());
  }
  return withRoot(root, binDir);
}

InstallPaths InstallPaths::fromRoot(const std::string& root) {
  std::string r = root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return withRoot(r, r + "/bin/");
}

InstallPaths InstallPaths::forRunningProgram() {
  InstallPaths programs = fromExecutable(platform::paths::executablePath());
  const char* userRoot = std::getenv("VELMORA_USER_ROOT");
  // An unset, empty or relative value is ignored, and the program's own installation serves for
  // everything.
  if (userRoot == nullptr || *userRoot != '/') return programs;
  InstallPaths paths = fromRoot(userRoot);
  paths.programRoot = programs.installRoot;
  paths.programBinDir = programs.binDir;
  return paths;
}

}  // namespace velmora::shell
