#pragma once

#include <optional>
#include <string>

namespace velmora::gateway {

struct GatewayAddress {
  std::string host;
  int port = 0;
};

// The login gateway of the last login that connected, kept for the fallback
// re-login of the server connections. Process-wide; any thread.
void rememberLoginGateway(const std::string& host, int port);
std::optional<GatewayAddress> loginGateway();

}  // namespace velmora::gateway
