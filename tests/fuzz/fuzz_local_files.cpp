// The client's own files as a damaged disk or another program may leave
// them. The first byte picks the file, the rest is its content: Config.ini
// (read through the profile functions), usrcfg.ini, the encrypted container,
// the server lists, the watchlist. Never a crash; a container that opens
// gives back what it holds; a port read is a real port.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/deploy/server_entry.h"
#include "client/foundation/app_config.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/foundation/usr_config.h"
#include "client/shell/watchlist_file.h"

using namespace velmora;

namespace {

// One file per process in the temporary folder, rewritten per input.
const std::string& scratchPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    // Memory-backed when there is one: every commit syncs.
    if (tmp == nullptr && std::filesystem::is_directory("/dev/shm")) tmp = "/dev/shm";
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz_local_files." + std::to_string(::getpid()) + ".ini";
  }();
  return path;
}

void configIni(const std::string& text) {
  {
    std::ofstream file(scratchPath(), std::ios::binary | std::ios::trunc);
    file << text;
  }
  shell::AppConfig config(scratchPath());
  (void)config.isSimulated();
  (void)config.needTest(true);
  (void)config.needTest(false);
  (void)config.updateListUrl();
  (void)config.kLineSoapUrl(true);
  (void)config.containerKey();
  (void)config.servicePassphrase();
  (void)config.readInt("system", "ServerClockSeconds", 0);
  if (auto server = deploy::splitConnection(config.quoteOnlyServer())) {
    if (server->port < 1 || server->port > 65535) std::abort();
  }
}

void container(const std::string& bytes) {
  static const shell::EncryptedTextFile file(*platform::crypto::parseKeyHex(std::string(64, '7')));
  std::string text;
  if (!file.decode(bytes, text)) return;
  std::string again;
  if (!file.decode(file.encode(text), again) || again != text) std::abort();
  (void)shell::UsrConfig::parse(text);
  (void)shell::parseWatchlistText(text);
}

void serverLists(const std::string& text) {
  for (const auto& entry : deploy::parseInstalledList(text)) {
    auto hostPort = deploy::splitConnection(entry.connection);
    if (!hostPort || hostPort->port < 1 || hostPort->port > 65535) std::abort();
  }
  if (auto arranged = deploy::parseArrangedList(text)) {
    for (const auto& entry : arranged->entries) {
      auto hostPort = deploy::splitConnection(entry.connection);
      if (hostPort && (hostPort->port < 1 || hostPort->port > 65535)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0:
      configIni(text);
      break;
    case 1: {
      auto config = shell::UsrConfig::parse(text);
      (void)shell::UsrConfig::parse(config.format());
      break;
    }
    case 2:
      container(text);
      break;
    case 3:
      serverLists(text);
      break;
    default: {
      auto codes = shell::parseWatchlistText(text);
      if (shell::parseWatchlistText(shell::formatWatchlistText(codes)) != codes) std::abort();
      break;
    }
  }
  return 0;
}
