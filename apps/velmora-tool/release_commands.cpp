/*
 * Builds the files an update server publishes. keys writes a fresh Ed25519 key pair. sign repacks
 * a package so that its own update list names the release version, hashes the repacked bytes,
 * signs the list, and writes list, signature and package into one directory. Failures print one
 * line on err and exit 1, or exit with the usage code for bad arguments.
 */
#include "apps/velmora-tool/release_commands.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "client/deploy/release_signature.h"
#include "client/deploy/update_check.h"
#include "platform/command_line.h"
#include "platform/crypto.h"
#include "platform/process.h"

namespace velmora::tool {

namespace {

namespace fs = std::filesystem;

bool writeFile(const fs::path& path, const std::string& bytes, bool secret, std::ostream& err) {
  std::error_code ec;
  // Removing first means the file is created anew, so a secret file gets its owner-only mode on a
  // fresh file, before any byte is written.
  fs::remove(path, ec);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (secret) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file || (secret && ec)) {
    err << "velmora-tool: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

bool readFile(const fs::path& path, std::string& bytes, std::ostream& err) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) {
    err << "velmora-tool: cannot read " << path.string() << "\n";
    return false;
  }
  bytes = text.str();
  return true;
}

// The package with its own update/UpdateList.ini naming `version`: the
// installed list is what the next start compares, so a package that
// carried another version would be offered again and again.
std::optional<std::string> packageOfVersion(const fs::path& package, int version, std::ostream& err) {
  std::error_code ec;
  // The scratch directory is named by process id and emptied first, so leftovers do not mix in.
  // cleanup removes it on every return after it is created.
  fs::path work = fs::temp_directory_path(ec) / ("velmora-sign-" + std::to_string(::getpid()));
  fs::remove_all(work, ec);
  fs::create_directories(work / "tree" / "update", ec);
  auto cleanup = [&] { fs::remove_all(work, ec); };
  auto unpacked =
      platform::process::run("/bin/tar", {"-xzf", package.string(), "-C", (work / "tree").string(), "--no-same-owner"});
  if (!unpacked || *unpacked != 0) {
    err << "velmora-tool: " << package.string() << " is not a .tar.gz package\n";
    cleanup();
    return std::nullopt;
  }
  // The package's own list is overwritten to hold only the version, whatever it held before.
  std::ofstream((work / "tree" / "update" / "UpdateList.ini"), std::ios::binary | std::ios::trunc)
      << "[update]\nVersion=" << version << "\n";
  std::vector<std::string> args{"-czf", (work / "package.tar.gz").string(), "-C", (work / "tree").string()};
  // Every top-level entry of the unpacked tree is packed again, so the new archive keeps its
  // layout plus update/UpdateList.ini.
  for (const auto& entry : fs::directory_iterator(work / "tree", ec)) args.push_back(entry.path().filename().string());
  auto packed = platform::process::run("/bin/tar", args);
  std::string bytes;
  bool ok = packed && *packed == 0 && readFile(work / "package.tar.gz", bytes, err);
  cleanup();
  if (!ok) return std::nullopt;
  return bytes;
}

int keys(const std::vector<std::string>& args, std::ostream& err) {
  auto pair = deploy::makeSigningKeys();
  if (!pair) {
    err << "velmora-tool: no key pair could be made\n";
    return 1;
  }
  return writeFile(args[2], pair->first, true, err) && writeFile(args[3], pair->second, false, err) ? 0 : 1;
}

int sign(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int version = 0;
  const std::string& v = args[5];
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
  // Only a whole positive decimal passes: "12" is taken, while "12a", "0", "-3" or an empty string
  // exit with the usage code.
  if (ec != std::errc() || end != v.data() + v.size() || version <= 0) {
    err << "velmora-tool: --version needs a positive number\n";
    return platform::command_line::kExitUsage;
  }
  std::string privateKey;
  std::string original;
  if (!readFile(args[3], privateKey, err) || !readFile(args[6], original, err)) return 1;
  auto versioned = packageOfVersion(args[6], version, err);
  if (!versioned) return 1;
  const std::string& package = *versioned;
  fs::path dir = args[7];
  std::string name = fs::path(args[6]).filename().string();
  // The SHA256 is of the repacked package, the bytes actually published, not of the file named on
  // the command line.
  std::string list = "[update]\nVersion=" + std::to_string(version) + "\nPackage=" + name +
                     "\nSHA256=" + platform::crypto::sha256Hex(package) + "\n";
  // The same Package and SHA256 lines go through the manifest parser, so a name it refuses is
  // rejected before anything is signed or written.
  if (!deploy::parseReleaseManifest({"Package=" + name, "SHA256=" + platform::crypto::sha256Hex(package)})) {
    err << "velmora-tool: " << name << " is not a plain file name (letters, digits, . - _)\n";
    return platform::command_line::kExitUsage;
  }
  auto signature = deploy::signList(privateKey, list);
  if (!signature) {
    err << "velmora-tool: " << args[3] << " is not an Ed25519 private key\n";
    return 1;
  }
  std::error_code ec2;
  fs::create_directories(dir, ec2);
  bool ok = writeFile(dir / "UpdateList.ini", list, false, err) &&
            writeFile(dir / "UpdateList.ini.sig", *signature + "\n", false, err);
  // The package is written only after the list and its signature. out gets the list's path only
  // when all three were written.
  if (ok) ok = writeFile(dir / name, package, false, err);
  if (ok) out << (dir / "UpdateList.ini").string() << "\n";
  return ok ? 0 : 1;
}

}  // namespace

int release(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // sign needs exactly eight words, with "--key KEY --version N" in positions 2 to 5.
  if (args.size() == 4 && args[1] == "keys") return keys(args, err);
  if (args.size() == 8 && args[1] == "sign" && args[2] == "--key" && args[4] == "--version") {
    return sign(args, out, err);
  }
  err << "usage:\n" << kReleaseUsage;
  return platform::command_line::kExitUsage;
}

}  // namespace velmora::tool
