#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::deploy {

// What an update list names: the release's version, its archive (a plain
// file name beside the list) and the archive's SHA-256 (hexadecimal).
struct ReleaseManifest {
  int version = 0;
  std::string package;
  std::string sha256;
};

// From the lines of an update list ("Version=", "Package=", "SHA256="; the
// last Version line counts). Nothing when the package or digest is missing
// or the package is not a plain file name.
std::optional<ReleaseManifest> parseReleaseManifest(const std::vector<std::string>& lines);

// Ed25519 over the exact bytes of the list; the signature travels as base64
// text in "<list>.sig". OpenSSL; keys in PEM.
bool verifyListSignature(const std::string& publicKeyPem, const std::string& list, const std::string& signatureBase64);
std::optional<std::string> signList(const std::string& privateKeyPem, const std::string& list);

// A new key pair as PEM texts (private, public), for release tooling and tests.
std::optional<std::pair<std::string, std::string>> makeSigningKeys();

}  // namespace velmora::deploy
