#include "client/desk/place_order_handler.h"

namespace velmora::desk {

int placeOrder(const gateway::NewOrderRequest& request, const gateway::IConnectionLookup& lookup, ReplySlots& slots,
               const std::function<void(const gateway::NewOrderRequest&)>& recordRow) {
  gateway::NewOrderRequest copy = request;
  slots.orderReplyMessage = platform::toInt(platform::Msg::NewOrderReply);
  int result = gateway::sendNewOrder(lookup, copy);
  if (result == gateway::kRequestSent && recordRow) recordRow(copy);
  return result;
}

void registerPlaceOrderHandler(platform::Hub& hub, const gateway::IConnectionLookup& lookup, ReplySlots& slots,
                               std::function<void(const gateway::NewOrderRequest&)> recordRow) {
  hub.on(platform::Msg::PlaceOrder, [&lookup, &slots, recordRow](const platform::Message& m) {
    const auto* request = m.payload<gateway::NewOrderRequest>();
    return request ? placeOrder(*request, lookup, slots, recordRow) : gateway::kRequestInvalid;
  });
}

}  // namespace velmora::desk
