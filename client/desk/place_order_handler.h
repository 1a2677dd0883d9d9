#pragma once

#include <functional>

#include "client/gateway/connection_lookup.h"
#include "client/gateway/reply_slots.h"
#include "client/gateway/requests.h"
#include "client/records/records.h"
#include "platform/hub.h"

namespace velmora::desk {

// The place-order handler (11119) of order entry and the copy engine: sends
// "neworder@" on the trade route with the reply slot set for new orders and
// returns the request result (0 sent, -3 refused, -4 no connection).
// `recordRow` enters a sent order into the all-orders table; may be empty.
// GUI thread.
int placeOrder(const gateway::NewOrderRequest& request, const gateway::IConnectionLookup& lookup,
               ReplySlots& replySlots, const std::function<void(const gateway::NewOrderRequest&)>& recordRow);

// One log line for a reply to a sent order (11092).
void logOrderReply(const gateway::OrderInfo& reply);

// Registers placeOrder as the hub's handler for 11119. The references must
// outlive the registration.
void registerPlaceOrderHandler(platform::Hub& hub, const gateway::IConnectionLookup& lookup, ReplySlots& replySlots,
                               std::function<void(const gateway::NewOrderRequest&)> recordRow = {});

}  // namespace velmora::desk
