/*
 * Implements velmora-update. It first refuses installations that belong to the package manager. It
 * then downloads the update list and its signature and verifies them with the installed public
 * key. Next it fetches the package named in the list and checks its SHA-256. It unpacks the
 * package into a private work folder under root and checks that the packaged version matches the
 * signed one. Each replaced folder is staged as a copy of the live folder with the package's files
 * laid over it. The updater prints the staged line, then takes the installation lock and swaps the
 * staged folders in. Every outcome returns its own exit code, and once the work folder exists it
 * is removed on every path.
 */
#include "client/deploy/updater.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/deploy/installation_in_use.h"
#include "client/deploy/release_signature.h"
#include "client/deploy/update_check.h"
#include "client/deploy/web_get.h"
#include "client/foundation/app_config.h"
#include "platform/crypto.h"
#include "platform/process.h"

namespace velmora::deploy {

namespace {

namespace fs = std::filesystem;

// Only these top-level folders are replaced; any other folder in the package is ignored.
constexpr const char* kReplacedFolders[] = {"bin", "test", "update"};

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::optional<std::string> download(const std::string& url, std::ostream& log) {
  WebGetOptions options;
  options.connectTimeoutMs = 3000;
  // A transfer may take up to 120 s in total, since this one download helper also fetches the
  // package.
  options.totalTimeoutMs = 120000;
  WebGetResult answer = webGet(url, options);
  if (!answer.transferred || answer.status != 200) {
    log << "velmora-update: " << url << ": "
        << (answer.transferred ? "status " + std::to_string(answer.status) : answer.error) << "\n";
    return std::nullopt;
  }
  return answer.body;
}

std::string lower(std::string text) {
  // Digests are compared in lower case, so a hex digest in upper case still matches.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Both folders exist: one atomic exchange. Only the new one: a rename.
bool swapIn(const fs::path& staged, const fs::path& live) {
  // If the live folder is missing, a plain rename is used. Otherwise RENAME_EXCHANGE swaps both
  // folders in one step and leaves the old contents at the staged path, which cleanup deletes.
  if (!fs::exists(live)) return ::rename(staged.c_str(), live.c_str()) == 0;
  return ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, live.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace

int runUpdater(const UpdaterOptions& options, std::ostream& log) {
  const fs::path root = options.root;
  // The package marks its tree; root may write there, but apt owns it.
  if (fs::exists(root / "update" / kPackageManagedMark) || ::access((root / "bin").c_str(), W_OK) != 0) {
    log << "velmora-update: " << root.string()
        << " belongs to the package manager; it is updated with the package (apt upgrade velmora)\n";
    return kUpdatePackaged;
  }
  shell::AppConfig config((root / "bin" / "Config.ini").string());
  std::string listUrl = config.updateListUrl();
  if (listUrl.empty()) {
    log << "velmora-update: no [Update] UpdateListUrl in Config.ini\n";
    return kUpdateNotReached;
  }
  auto list = download(listUrl, log);
  // The signature is fetched from the list URL plus ".sig", and only when the list itself arrived.
  auto signature = list ? download(listUrl + ".sig", log) : std::nullopt;
  if (!list || !signature) return kUpdateNotReached;

  // Nothing downloaded is trusted before both checks hold.
  auto publicKey = readFile((root / "update" / kUpdatePublicKeyFile).string());
  if (!publicKey || !verifyListSignature(*publicKey, *list, *signature)) {
    log << "velmora-update: 更新列表的签名无效，安装未作任何更改 (the update list's signature does not verify; "
           "nothing was changed)\n";
    return kUpdateRefused;
  }
  auto manifest = parseReleaseManifest(splitLines(*list));
  if (!manifest) {
    log << "velmora-update: the update list names no package and digest; nothing was changed\n";
    return kUpdateRefused;
  }
  // The package path is taken relative to the list's folder: a list URL ending in "/u/list.ini"
  // with package "p.tar.gz" gives a URL ending in "/u/p.tar.gz". With no "/" at all, rfind gives
  // npos, npos + 1 is 0, and the result is the bare package name.
  std::string packageUrl = listUrl.substr(0, listUrl.rfind('/') + 1) + manifest->package;
  auto package = download(packageUrl, log);
  if (!package) return kUpdateNotReached;
  if (lower(platform::crypto::sha256Hex(*package)) != lower(manifest->sha256)) {
    log << "velmora-update: 更新文件校验失败，安装未作任何更改 (the package's SHA-256 does not match; nothing was "
           "changed)\n";
    return kUpdateRefused;
  }

  // Unpacked and staged beside the installation, so that the renames stay
  // on one file system.
  std::error_code ec;
  // The pid in the name keeps the work folders of separate updater runs apart, and remove_all
  // first clears any leftovers from a run with the same name.
  fs::path work = root / (".update-" + std::to_string(::getpid()));
  fs::remove_all(work, ec);
  fs::create_directories(work / "unpacked", ec);
  // The work folder is restricted to owner access.
  fs::permissions(work, fs::perms::owner_all, ec);
  auto cleanup = [&] { fs::remove_all(work, ec); };
  {
    std::ofstream out(work / "package.tar.gz", std::ios::binary);
    out.write(package->data(), static_cast<std::streamsize>(package->size()));
    if (!out) {
      log << "velmora-update: cannot write the package\n";
      cleanup();
      return kUpdateFailed;
    }
  }
  auto unpacked = platform::process::run(
      "/bin/tar", {"-xzf", (work / "package.tar.gz").string(), "-C", (work / "unpacked").string(), "--no-same-owner"});
  if (!unpacked || *unpacked != 0) {
    log << "velmora-update: the package cannot be unpacked\n";
    cleanup();
    return kUpdateFailed;
  }
  // Comparing the packaged list's version with the signed manifest ties the package contents to
  // the version that was signed.
  int packaged = localUpdateVersion((work / "unpacked" / "update" / "UpdateList.ini").string());
  if (packaged != manifest->version) {
    log << "velmora-update: 更新包的版本 (" << packaged << ") 与更新列表的版本 (" << manifest->version
        << ") 不符，安装未作任何更改 (the package's update/UpdateList.ini does not carry the signed version; nothing "
           "was changed)\n";
    cleanup();
    return kUpdateRefused;
  }
  std::vector<std::string> staged;
  for (const char* folder : kReplacedFolders) {
    fs::path from = work / "unpacked" / folder;
    // A folder that the package does not contain is left untouched and is not swapped.
    if (!fs::is_directory(from)) continue;
    fs::path stage = work / (std::string(folder) + ".new");
    // The stage starts as a copy of the live folder, so files the package lacks, such as
    // Config.ini, survive while package files overwrite their older copies.
    if (fs::exists(root / folder)) fs::copy(root / folder, stage, fs::copy_options::recursive, ec);
    if (!ec) {
      fs::copy(from, stage, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    if (ec) {
      log << "velmora-update: cannot stage " << folder << ": " << ec.message() << "\n";
      cleanup();
      return kUpdateFailed;
    }
    staged.push_back(folder);
  }
  // std::endl flushes, so the client reading the pipe sees the line at once.
  if (options.progress != nullptr) *options.progress << kUpdateStagedLine << std::endl;
  // This only logs; the actual waiting happens when the InstallationExclusive lock below is taken.
  if (installationInUse(root.string())) {
    log << "velmora-update: version " << manifest->version
        << " is ready; it is installed once every client of this installation has ended\n";
  }
  {
    // Running clients are never ended: their sessions and consoles are the
    // user's. The lock also keeps new ones from starting mid-swap.
    InstallationExclusive alone(root.string());
    for (const auto& folder : staged) {
      if (!swapIn(work / (folder + ".new"), root / folder)) {
        log << "velmora-update: cannot replace " << folder << "\n";
        cleanup();
        return kUpdateFailed;
      }
    }
  }
  cleanup();
  log << "velmora-update: version " << manifest->version << " installed\n";
  // The client is started only after a full install, and only when the options ask for it.
  if (options.startClient) platform::process::start((root / "bin" / "velmora").string(), {});
  return kUpdateDone;
}

}  // namespace velmora::deploy
