#pragma once

#include <span>
#include <string>
#include <string_view>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/decoder_steps.h"
#include "client/records/records.h"
#include "client/records/text_ops.h"

// Tests and cuts shared by the reply decoders.
namespace velmora::gateway {

// The server accepted this connection's re-login.
inline bool isReloginAccepted(std::string_view m) {
  return wire::contains(m, "status:1") && wire::contains(m, "#name:");
}
inline bool isReloginRefused(std::string_view m) {
  return wire::contains(m, "status:-1");
}
inline bool isOutdatedClient(std::string_view m) {
  return wire::contains(m, "status:-2");
}
inline bool isSameLogin(std::string_view m) {
  return wire::contains(m, "SameLogin");
}

struct ContractNames {
  std::string code;
  std::string name;
  std::string third;
};

// "code|name|third": every "SMART " taken out of the code, an empty name
// replaced by the code, missing pieces empty.
ContractNames contractNames(std::string_view text);

// A position from the "#"-parts of one reply item (at least six parts).
PositionResult positionFromParts(std::span<const std::string_view> parts);

// A re-login accepted on a connection whose state is not 1 yet: the state
// becomes 1 and the status bar hears of it (11102 role, 1).
void appendLoggedIn(DecoderSteps& steps, StatusRole role, int currentState);

}  // namespace velmora::gateway
