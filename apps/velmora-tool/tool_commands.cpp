/*
 * Runs the installer's jobs. runTool picks one by its first word, and each checks its exact
 * argument shape, returning the usage exit code when the shape does not fit. container and
 * serverlist first load the container key from a Config.ini, read input through read, which caps
 * its size, transform it with EncryptedTextFile and write through write. digest reads a password
 * line and prints its login digest. Every failure is a single line on err.
 */
#include "apps/velmora-tool/tool_commands.h"

#include <iostream>
#include <optional>
#include <sstream>

#include "apps/velmora-tool/release_commands.h"
#include "apps/velmora-tool/tool_files.h"
#include "client/deploy/server_entry.h"
#include "client/foundation/app_config.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/gateway/login_digest.h"
#include "platform/command_line.h"

namespace velmora::tool {

// main also shows this text as its command-line footer, so it lists every command, release
// included.
const char* const kToolUsage =
    "usage:\n"
    "  velmora-tool container encrypt --config PATH/Config.ini IN OUT   (IN/OUT may be -)\n"
    "  velmora-tool container decrypt --config PATH/Config.ini IN OUT\n"
    "  velmora-tool digest USER [--password-file FILE]   (the password: first line of stdin or FILE)\n"
    "  velmora-tool serverlist --config PATH/Config.ini OUT \"name,label:host:port[:key]\" ...   (OUT may be -)\n"
    "  velmora-tool serverlist show --config PATH/Config.ini IN\n"
    "  velmora-tool release keys PRIVATE.pem PUBLIC.pem\n"
    "  velmora-tool release sign --key PRIVATE.pem --version N PACKAGE DIR\n";

namespace {

const char* const kUsage = kToolUsage;

constexpr const char* kContainerCap = "a container holds at most 64 MiB of text";
// A password line is short; a longer input is not a password file.
constexpr std::size_t kMaxPasswordInput = 4096;
constexpr const char* kPasswordCap = "a password file holds one short line";

// One line on `err` for an input that cannot be taken; false then.
bool read(const std::string& path, std::istream& in, std::size_t limit, const char* cap, std::string& bytes,
          std::ostream& err) {
  std::string problem;
  switch (readInput(path, in, limit, bytes, problem)) {
    case ReadResult::Read:
      return true;
    case ReadResult::TooLarge:
      err << "velmora-tool: " << path << " is too large: " << cap << "\n";
      return false;
    case ReadResult::Failed:
      err << "velmora-tool: cannot read " << path << ": " << problem << "\n";
      return false;
  }
  // Reached only for a ReadResult outside the three handled values.
  return false;
}

bool write(const std::string& path, std::ostream& out, const std::string& bytes, std::ostream& err) {
  std::string problem;
  if (writeOutput(path, out, bytes, problem)) return true;
  err << "velmora-tool: cannot write " << path << ": " << problem << "\n";
  return false;
}

// The container key of the Config.ini at `path`, or nothing after one line on `err`.
std::optional<platform::crypto::Aes256Key> containerKey(const std::string& path, std::ostream& err) {
  // An unreadable Config.ini gets a message naming the file before AppConfig is asked for the key.
  if (std::string problem = unreadableFile(path); !problem.empty()) {
    err << "velmora-tool: cannot read " << path << ": " << problem << "\n";
    return std::nullopt;
  }
  std::string problem;
  // On failure, AppConfig's problem text is printed unchanged.
  auto key = shell::AppConfig(path).containerKey(&problem);
  if (!key) err << "velmora-tool: " << problem << "\n";
  return key;
}

int container(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  // container encrypt|decrypt --config PATH IN OUT
  if (args.size() != 6 || args[2] != "--config" || (args[1] != "encrypt" && args[1] != "decrypt")) {
    err << kUsage;
    return platform::command_line::kExitUsage;
  }
  auto key = containerKey(args[3], err);
  if (!key) return 1;
  shell::EncryptedTextFile file(*key);
  bool encrypt = args[1] == "encrypt";
  // The same cap both ways: what encrypt writes, decrypt takes back.
  std::size_t limit = encrypt ? shell::EncryptedTextFile::kMaxTextBytes : shell::EncryptedTextFile::kMaxFileBytes;
  std::string input;
  // IN may be "-" for standard input and OUT "-" for standard output.
  if (!read(args[4], in, limit, kContainerCap, input, err)) return 1;
  std::string output;
  if (encrypt) {
    output = file.encode(input);
  } else if (!file.decode(input, output)) {
    err << "velmora-tool: " << args[4] << " is not a container of this key\n";
    return 1;
  }
  return write(args[5], out, output, err) ? 0 : 1;
}

// digest USER [--password-file FILE]: the password is the first line of
// stdin or of the file, never an argument that other users can read.
int digest(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  // Two words read stdin, and four words with --password-file read the file. Three words would
  // mean a password on the command line and are refused with their own message; any other shape
  // prints the usage.
  bool fromFile = args.size() == 4 && args[2] == "--password-file";
  if (args.size() == 3) {
    err << "velmora-tool: the password is not taken from the command line (other users can read it); give it on "
           "stdin or with --password-file FILE\n";
    return platform::command_line::kExitUsage;
  }
  if (args.size() != 2 && !fromFile) {
    err << kUsage;
    return platform::command_line::kExitUsage;
  }
  std::string text;
  const std::string source = fromFile ? args[3] : "-";
  if (!read(source, in, kMaxPasswordInput, kPasswordCap, text, err)) return 1;
  if (text.empty()) {
    err << "velmora-tool: no password " << (fromFile ? "in " + source : std::string("on stdin")) << "\n";
    return 1;
  }
  // Only the first line counts, and a trailing carriage return is dropped: "secret\r\nmore" gives
  // "secret".
  std::string password = text.substr(0, text.find('\n'));
  if (!password.empty() && password.back() == '\r') password.pop_back();
  auto d = gateway::passwordDigest(args[1], password);
  // passwordDigest yields nothing when either string has characters GBK cannot hold.
  if (!d) {
    err << "velmora-tool: the user name or password has characters that GBK cannot hold\n";
    return 1;
  }
  out << *d << "\n";
  return 0;
}

// serverlist --config PATH OUT ENTRY...   writes an installed server list
// serverlist show --config PATH IN         prints one entry per line
int serverList(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  bool show = args.size() >= 2 && args[1] == "show";
  // at is the index of "--config": 1 for writing, 2 for show. show needs exactly five words.
  // "serverlist --config C OUT" passes this check but is refused below for having no entries.
  std::size_t at = show ? 2 : 1;
  if (args.size() < at + 3 || args[at] != "--config" || (show && args.size() != at + 3)) {
    err << kUsage;
    return platform::command_line::kExitUsage;
  }
  auto key = containerKey(args[at + 1], err);
  if (!key) return 1;
  shell::EncryptedTextFile file(*key);
  const std::string& path = args[at + 2];
  std::string problem;
  if (show) {
    std::string bytes;
    std::string text;
    if (!read(path, in, shell::EncryptedTextFile::kMaxFileBytes, kContainerCap, bytes, err)) return 1;
    if (!file.decode(bytes, text)) {
      err << "velmora-tool: " << path << " is not a server list of this key\n";
      return 1;
    }
    for (const auto& entry : deploy::parseInstalledList(text)) out << deploy::formatServerLine(entry) << "\n";
    return 0;
  }
  std::vector<deploy::ServerEntry> entries;
  // The first entry that fails validation stops the command with its problem, and nothing is
  // written.
  for (std::size_t i = at + 3; i < args.size(); ++i) {
    auto entry = deploy::parseValidServerLine(args[i], &problem);
    if (!entry) {
      err << "velmora-tool: " << problem << "\n";
      return 1;
    }
    entries.push_back(std::move(*entry));
  }
  if (entries.empty()) {
    err << "velmora-tool: a server list needs at least one server\n";
    return platform::command_line::kExitUsage;
  }
  return write(path, out, file.encode(deploy::formatInstalledList(entries)), err) ? 0 : 1;
}

}  // namespace

int runTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  // No arguments is a usage error with the text on err; --help or -h prints it on out and
  // succeeds.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? platform::command_line::kExitUsage : 0;
  }
  if (args[0] == "container") return container(args, in, out, err);
  if (args[0] == "digest") return digest(args, in, out, err);
  if (args[0] == "serverlist") return serverList(args, in, out, err);
  if (args[0] == "release") return release(args, out, err);
  // An unknown first word is named, followed by the usage text, and exits with the usage code.
  err << "velmora-tool: unknown command " << args[0] << "\n" << kUsage;
  return platform::command_line::kExitUsage;
}

}  // namespace velmora::tool
