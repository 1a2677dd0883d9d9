#pragma once

#include <string_view>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/decoder_steps.h"
#include "client/gateway/decoders/reply_fields.h"

namespace velmora::gateway {

// The answers the trade and query routes share: a re-login's verdict and the
// outdated-client notice. True when `m` was one of them, so nothing else in it
// is to be decoded; `onAccepted` adds the route's own logged-in steps.
template <class OnAccepted>
bool decodeStatusReply(DecoderSteps& steps, std::string_view m, int& routeState, OnAccepted onAccepted) {
  switch (replyStatus(m)) {
    case ReplyStatus::ReloginAccepted:
      onAccepted();
      routeState = kLoggedIn;
      return true;
    case ReplyStatus::ReloginRefused:
      return true;  // the connection reacts to its login state instead
    case ReplyStatus::OutdatedClient:
      steps.push_back(deliver(platform::Msg::OutdatedClient));
      return true;
    case ReplyStatus::None:
      break;
  }
  return false;
}

}  // namespace velmora::gateway
