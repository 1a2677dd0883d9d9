#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>

namespace velmora::deploy {

struct UpdaterOptions {
  std::string root;  // the installation (holds bin/, update/ ...)
  bool startClient = true;
  // Told kUpdateStagedLine once the release is checked and staged, before
  // the updater waits for the running clients to end (the client that
  // started it reads this on the updater's stdout).
  std::ostream* progress = nullptr;
};

inline constexpr const char* kUpdateStagedLine = "staged";

// Exit codes of velmora-update.
inline constexpr int kUpdateDone = 0;
inline constexpr int kUpdateNotReached = 2;  // list or package not downloaded
inline constexpr int kUpdateRefused = 3;     // signature, digest or version wrong: nothing changed
inline constexpr int kUpdateFailed = 4;      // unpacking or replacing failed
inline constexpr int kUpdatePackaged = 5;    // a package manager's installation: not ours to change

inline constexpr const char* kUpdatePublicKeyFile = "UpdatePublicKey.pem";
// In update/ of a packaged installation: the package manager updates it.
inline constexpr const char* kPackageManagedMark = "PackageManaged";

// The updater: downloads the list named by [Update] UpdateListUrl and its
// signature, checks the signature with the installation's public key
// (update/UpdatePublicKey.pem), downloads the package and checks its SHA-256,
// and only then unpacks it beside the installation and swaps each of its
// folders (bin, test, update) in with one atomic exchange. Files of the
// installation that the package does not hold (Config.ini, the server lists)
// are kept. Messages go to `log`.
int runUpdater(const UpdaterOptions& options, std::ostream& log);

}  // namespace velmora::deploy
