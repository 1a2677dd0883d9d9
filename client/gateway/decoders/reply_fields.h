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

// What a reply is comes from its structure, never from a search through its
// values: those may echo a customer's text (an order code "SameLogin" must
// not log the operator out). The kind is the word before the reply's first
// "@", or the whole reply when it has none, its "#@" end, a leading "#" and
// surrounding blanks left out: "OrderInfo@…#@" is "OrderInfo", "SameLogin#@"
// is "SameLogin".
std::string_view replyKind(std::string_view reply);

enum class ReplyStatus { None, ReloginAccepted, ReloginRefused, OutdatedClient };
// A "loginresult" reply whose first field is "status:1" (accepted when a
// later field is "name:…"), "status:-1" or "status:-2"; None for any other.
ReplyStatus replyStatus(std::string_view reply);

inline bool isSameLogin(std::string_view reply) {
  return replyKind(reply) == "SameLogin";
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
