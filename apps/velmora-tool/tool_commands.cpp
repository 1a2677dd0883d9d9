#include "apps/velmora-tool/tool_commands.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/gateway/login_digest.h"
#include "client/shell/app_config.h"
#include "client/shell/encrypted_text_file.h"

namespace velmora::tool {

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  velmora-tool container encrypt --config PATH/Config.ini IN OUT   (IN/OUT may be -)\n"
    "  velmora-tool container decrypt --config PATH/Config.ini IN OUT\n"
    "  velmora-tool digest USER PASSWORD\n"
    "  velmora-tool serverlist --config PATH/Config.ini OUT \"name,label:host:port[:key]\" ...   (OUT may be -)\n"
    "  velmora-tool serverlist show --config PATH/Config.ini IN\n";

bool readAll(const std::string& path, std::istream& in, std::string& bytes) {
  if (path == "-") {
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), {});
  return true;
}

bool writeAll(const std::string& path, std::ostream& out, const std::string& bytes) {
  if (path == "-") {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

int container(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  // container encrypt|decrypt --config PATH IN OUT
  if (args.size() != 6 || args[2] != "--config" || (args[1] != "encrypt" && args[1] != "decrypt")) {
    err << kUsage;
    return 2;
  }
  std::string problem;
  auto key = shell::AppConfig(args[3]).containerKey(&problem);
  if (!key) {
    err << "velmora-tool: " << problem << "\n";
    return 1;
  }
  shell::EncryptedTextFile file(*key);
  std::string input;
  if (!readAll(args[4], in, input)) {
    err << "velmora-tool: cannot read " << args[4] << "\n";
    return 1;
  }
  std::string output;
  if (args[1] == "encrypt") {
    output = file.encode(input);
  } else if (!file.decode(input, output)) {
    err << "velmora-tool: " << args[4] << " is not a container of this key\n";
    return 1;
  }
  if (!writeAll(args[5], out, output)) {
    err << "velmora-tool: cannot write " << args[5] << "\n";
    return 1;
  }
  return 0;
}

int digest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3) {
    err << kUsage;
    return 2;
  }
  auto d = gateway::passwordDigest(args[1], args[2]);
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
  std::size_t at = show ? 2 : 1;
  if (args.size() < at + 3 || args[at] != "--config" || (show && args.size() != at + 3)) {
    err << kUsage;
    return 2;
  }
  std::string problem;
  auto key = shell::AppConfig(args[at + 1]).containerKey(&problem);
  if (!key) {
    err << "velmora-tool: " << problem << "\n";
    return 1;
  }
  shell::EncryptedTextFile file(*key);
  const std::string& path = args[at + 2];
  if (show) {
    std::string bytes;
    std::string text;
    if (!readAll(path, in, bytes) || !file.decode(bytes, text)) {
      err << "velmora-tool: " << path << " is not a server list of this key\n";
      return 1;
    }
    for (const auto& entry : deploy::parseInstalledList(text)) out << deploy::formatServerLine(entry) << "\n";
    return 0;
  }
  std::vector<deploy::ServerEntry> entries;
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
    return 2;
  }
  if (!writeAll(path, out, file.encode(deploy::formatInstalledList(entries)))) {
    err << "velmora-tool: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int runTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "container") return container(args, in, out, err);
  if (args[0] == "digest") return digest(args, out, err);
  if (args[0] == "serverlist") return serverList(args, in, out, err);
  err << "velmora-tool: unknown command " << args[0] << "\n" << kUsage;
  return 2;
}

}  // namespace velmora::tool
