// The update list as it arrives, before its signature is checked: the
// version rule of the update check, the release manifest of the updater,
// and the signature check itself on the list's first line as the
// signature. A manifest always names a plain file and a 64-digit digest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/deploy/release_signature.h"
#include "client/deploy/update_check.h"

using namespace velmora::deploy;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto keys = makeSigningKeys();
  if (!keys) std::abort();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto lines = splitLines(text);
  (void)updateListVersion(lines, false);
  (void)updateListVersion(lines, true);
  if (auto manifest = parseReleaseManifest(lines)) {
    if (manifest->sha256.size() != 64 || manifest->package.empty() || manifest->package.find('/') != std::string::npos)
      std::abort();
  }
  const std::size_t newline = text.find('\n');
  const std::string signature = text.substr(0, newline);
  const std::string list = newline == std::string::npos ? std::string() : text.substr(newline + 1);
  if (verifyListSignature(keys->second, list, signature)) std::abort();  // no input can forge it
  return 0;
}
