#pragma once

#include "client/foundation/install_paths.h"

namespace velmora::app {

// The program: prepares Qt and the paths of the installation, starts the
// crash handler, runs the main window modally and ends when it closes.
class CKavendoApp {
 public:
  int run(int argc, char** argv);
  const shell::InstallPaths& paths() const { return m_paths; }
  // The user chose 系统 > 注销: the program starts again at the login window.
  bool loggedOut() const { return m_loggedOut; }

 private:
  shell::InstallPaths m_paths;
  bool m_loggedOut = false;
};

// Where the crash handler starts: first its process-wide part, then the
// part for the calling (GUI) thread. Nothing is installed yet.
void startCrashHandler(const shell::InstallPaths& paths);

}  // namespace velmora::app
