/*
 * Decodes the proxy trade connection's messages into steps. It keeps its own copy of the proxy
 * trade state across replies, so later replies of the same message see the state that earlier ones
 * set.
 */
#include "client/gateway/decoders/customer_order_decoder.h"

#include <array>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/reply_fields.h"

namespace velmora::gateway {

namespace {

using platform::Msg;

UserOrderRow userOrderFrom(std::string_view piece) {
  static constexpr std::array<std::string_view, 13> kTags{
      "cid:", "fnum:", "mg:", "oid:", "ps:", "st:", "ty:", "an:", "ot:", "cn:", "qy:", "op:", "clientname:"};
  UserOrderRow row;
  std::array<std::string*, 13> fields{&row.cid, &row.fnum, &row.mg, &row.oid, &row.ps, &row.st,        &row.ty,
                                      &row.an,  &row.ot,   &row.cn, &row.qy,  &row.op, &row.clientName};
  for (std::string_view part : wire::split(wire::field(piece, 1), "#")) {
    for (std::size_t t = 0; t < kTags.size(); ++t) {
      // Tags are tried in list order, and the first one the part contains wins. removeAll then
      // strips every copy of that tag, so "oid:7" gives "7", and a part with no tag is ignored.
      if (wire::contains(part, kTags[t])) {
        *fields[t] = wire::removeAll(part, kTags[t]);
        break;
      }
    }
  }
  return row;
}

}  // namespace

DecoderSteps decodeCustomerOrderMessage(std::string_view m, int proxyTradeState) {
  DecoderSteps steps;
  for (std::string_view reply : wire::replies(m)) {
    if (replyStatus(reply) == ReplyStatus::ReloginAccepted) {
      // appendLoggedIn gets the state as it stood before this reply; the local copy then becomes
      // logged in for any later reply.
      appendLoggedIn(steps, kRoleProxyTrade, proxyTradeState);
      proxyTradeState = kLoggedIn;
    } else if (isSameLogin(reply)) {
      steps.push_back(act(ActionKind::ForcedLogout));
      proxyTradeState = kForcedOut;
    } else if (replyKind(reply) == "OrderInfo") {
      for (std::string_view piece : wire::split(reply, "#@"))
        steps.push_back(deliver(Msg::CustomerOrder, userOrderFrom(piece)));
    }
  }
  return steps;
}

}  // namespace velmora::gateway
