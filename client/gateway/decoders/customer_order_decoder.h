#pragma once

#include <string_view>

#include "client/gateway/decoders/decoder_steps.h"

namespace velmora::gateway {

// The trade connection when the account has proxy connections (role 5):
// re-login status, forced logout, and "OrderInfo" customer reports as
// UserOrderRow (11115). No "status:-1"/"status:-2" handling: such texts
// produce nothing. Reader thread; pure.
DecoderSteps decodeCustomerOrderMessage(std::string_view message, int proxyTradeState);

}  // namespace velmora::gateway
