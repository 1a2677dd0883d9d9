#pragma once

#include <string_view>

#include "client/gateway/decoders/decoder_steps.h"

namespace velmora::gateway {

// The query connection's messages (reporting as role 4), trimmed first;
// the first matching kind decides: re-login accepted (the desk takes
// Initialising, the start-up poll starts), "status:-1", "status:-2",
// PositionResult (positionReplyMessage, ended by a delivery without a
// record), SubmittedOrdersResult (orderListReplyMessage with the page and
// lparam = item count), ExecOrdersResult (execReplyMessage),
// SummaryResult (summaryReplyMessage), EditPwdResult (11110) and
// ClientResult (11116). `queryState` is the current query connection
// state. Reader thread; pure.
DecoderSteps decodeQueryMessage(std::string_view message, int queryState);

}  // namespace velmora::gateway
