/*
 * One mutex-guarded slot. Each rememberLoginGateway call overwrites it, and loginGateway returns a
 * copy, which is empty until the first call.
 */
#include "client/gateway/login_gateway.h"

#include <mutex>

namespace velmora::gateway {

namespace {
std::mutex gatewayMutex;
std::optional<GatewayAddress> gateway;
}  // namespace

void rememberLoginGateway(const std::string& host, int port) {
  std::lock_guard lock(gatewayMutex);
  gateway = GatewayAddress{host, port};
}

std::optional<GatewayAddress> loginGateway() {
  std::lock_guard lock(gatewayMutex);
  return gateway;
}

}  // namespace velmora::gateway
