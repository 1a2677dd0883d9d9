#include "client/desk/place_order_handler.h"

namespace velmora::desk {

int placeOrder(const gateway::NewOrderRequest& request, const gateway::IConnectionLookup& lookup,
               ReplySlots& replySlots, const std::function<void(const gateway::NewOrderRequest&)>& recordRow) {
  gateway::NewOrderRequest copy = request;
  replySlots.orderReplyMessage = platform::toInt(platform::Msg::NewOrderReply);
  int result = gateway::sendNewOrder(lookup, copy);
  if (result == gateway::kRequestSent && recordRow) recordRow(copy);
  return result;
}

void registerPlaceOrderHandler(platform::Hub& hub, const gateway::IConnectionLookup& lookup, ReplySlots& replySlots,
                               std::function<void(const gateway::NewOrderRequest&)> recordRow) {
  hub.on(platform::Msg::PlaceOrder, [&lookup, &replySlots, recordRow](const platform::Message& m) {
    const auto* request = m.payload<gateway::NewOrderRequest>();
    return request ? placeOrder(*request, lookup, replySlots, recordRow) : gateway::kRequestInvalid;
  });
}

}  // namespace velmora::desk
