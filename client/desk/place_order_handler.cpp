/*
 * Sends a new order on the trade route and logs the outcome. Only when the request went out is the
 * sent copy entered into the order table through recordRow. The hub registration runs the same
 * path for message payloads.
 */
#include "client/desk/place_order_handler.h"

#include "platform/log.h"

namespace velmora::desk {

int placeOrder(const gateway::NewOrderRequest& request, const gateway::IConnectionLookup& lookup,
               ReplySlots& replySlots, const std::function<void(const gateway::NewOrderRequest&)>& recordRow) {
  gateway::NewOrderRequest copy = request;
  // Set before the send, so that a reply to this order is routed as a new-order reply.
  replySlots.orderReplyMessage = platform::toInt(platform::Msg::NewOrderReply);
  int result = gateway::sendNewOrder(lookup, copy);
  platform::log::info("order " + copy.side + " " + copy.quantity + " " + copy.code + " " + copy.priceType + " " +
                      copy.price + " ref " + copy.clientReference + (copy.replicated ? " (copy)" : "") + ": " +
                      (result == gateway::kRequestSent ? "sent" : "not sent (" + std::to_string(result) + ")"));
  if (result == gateway::kRequestSent && recordRow) recordRow(copy);
  return result;
}

void logOrderReply(const gateway::OrderInfo& reply) {
  platform::log::info("order reply ref " + reply.cid + " id " + reply.oid + ": " + reply.st + ", filled " + reply.fnum);
}

void registerPlaceOrderHandler(platform::Hub& hub, const gateway::IConnectionLookup& lookup, ReplySlots& replySlots,
                               std::function<void(const gateway::NewOrderRequest&)> recordRow) {
  // lookup and replySlots are captured by reference and recordRow by value; a message without a
  // request payload returns kRequestInvalid and sends nothing.
  hub.on(platform::Msg::PlaceOrder, [&lookup, &replySlots, recordRow](const platform::Message& m) {
    const auto* request = m.payload<gateway::NewOrderRequest>();
    return request ? placeOrder(*request, lookup, replySlots, recordRow) : gateway::kRequestInvalid;
  });
}

}  // namespace velmora::desk
