/*
 * Turns each reply of a proxy-query message into steps. An accepted re-login marks the proxy query
 * state logged in, and each "#@" piece of a ClientResult reply becomes one customer-list delivery.
 */
#include "client/gateway/decoders/client_list_decoder.h"

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/reply_fields.h"

namespace velmora::gateway {

using platform::Msg;

DecoderSteps decodeClientListMessage(std::string_view m) {
  DecoderSteps steps;
  for (std::string_view reply : wire::replies(m)) {
    if (replyStatus(reply) == ReplyStatus::ReloginAccepted) {
      steps.push_back(setConnectionState(kRoleProxyQuery, kLoggedIn));
      continue;
    }
    if (replyKind(reply) != "ClientResult") continue;
    for (std::string_view piece : wire::split(reply, "#@")) {
      std::string out;
      for (std::string_view part : wire::split(wire::field(piece, 1), "]")) {
        std::string client = wire::removeAll(part, "[");
        if (client.empty()) continue;
        auto fields = wire::split(client, "#");
        // Entries with fewer than nine "#" fields are dropped; kept ones contribute only fields 0
        // and 1, as "[f0#f1]".
        if (fields.size() < 9) continue;
        out.append("[").append(fields[0]).append("#").append(fields[1]).append("]");
      }
      steps.push_back(deliver(Msg::CustomerList, CustomerListText{std::move(out)}));
    }
  }
  return steps;
}

}  // namespace velmora::gateway
