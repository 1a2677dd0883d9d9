#pragma once

#include <string_view>

#include "client/gateway/decoders/decoder_steps.h"

namespace velmora::gateway {

// The trade route connection's messages (reporting as role 3): re-login
// status, forced logout ("SameLogin"), and "#@"-ended replies carrying
// OrderInfo (orderReplyMessage), PositionResult (11103) and SummaryResult
// (11104). `tradeState` is the current trade connection state. Reader
// thread; pure.
DecoderSteps decodeTradeMessage(std::string_view message, int tradeState);

}  // namespace velmora::gateway
