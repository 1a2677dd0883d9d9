#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmora::tool {

// release keys PRIVATE.pem PUBLIC.pem
//   a new Ed25519 key pair (the private key written 0600); PUBLIC.pem goes
//   into installations as update/UpdatePublicKey.pem.
// release sign --key PRIVATE.pem --version N PACKAGE DIR
//   DIR/UpdateList.ini (Version, Package, SHA256 of PACKAGE), its signature
//   DIR/UpdateList.ini.sig, and PACKAGE copied into DIR: what an update
//   server publishes.
int release(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

inline constexpr const char* kReleaseUsage =
    "  velmora-tool release keys PRIVATE.pem PUBLIC.pem\n"
    "  velmora-tool release sign --key PRIVATE.pem --version N PACKAGE DIR\n";

}  // namespace velmora::tool
