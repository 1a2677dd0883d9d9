#pragma once

#include <string_view>

#include "client/gateway/decoders/decoder_steps.h"

namespace velmora::gateway {

// The proxy query connection: its re-login sets the proxy query state to 1
// (no message); each "ClientResult" reply becomes the customer list text
// "[name#id]..." (11116), sent even when empty. Reader thread; pure.
DecoderSteps decodeClientListMessage(std::string_view message);

}  // namespace velmora::gateway
