/*
 * Turns one trade-connection message into decoder steps, reply by reply. A reply is first checked
 * for a re-login verdict or the outdated-client notice, then for SameLogin, which forces a logout.
 * Otherwise it is split on "#@" and each piece is decoded by the reply's kind into order-info,
 * position or summary deliveries. The trade state is passed by reference from reply to reply, so
 * later replies see a logout or logged-in state set earlier in the same message.
 */
#include "client/gateway/decoders/trade_decoder.h"

#include <array>
#include <utility>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/reply_fields.h"
#include "client/gateway/decoders/status_reply.h"

namespace velmora::gateway {

namespace {

using platform::Msg;

OrderInfo orderInfoFrom(std::string_view piece) {
  // "#rs:" (the refusal reason) comes last: servers that do not send it change nothing.
  static constexpr std::array<std::string_view, 8> kTags{
      "#cid:", "#fnum:", "#mg:", "#oid:", "#ps:", "#st:", "#ot:", "#rs:"};
  OrderInfo info;
  std::array<std::string*, 8> fields{&info.cid, &info.fnum, &info.mg, &info.oid,
                                     &info.ps,  &info.st,   &info.ot, &info.rs};
  std::string_view rest = wire::tail(piece);
  if (rest.empty()) return info;
  std::string part;
  // Each "#"-part gets its "#" back, so "oid:17" is tested as "#oid:17" and gives oid "17".
  for (std::string_view x : wire::split(rest, "#")) {
    part.assign("#").append(x);
    for (std::size_t t = 0; t < kTags.size(); ++t) {
      // Tags are tried in order and the first one contained anywhere in the part wins; removeAll
      // strips every copy of it.
      if (wire::contains(part, kTags[t])) {
        *fields[t] = wire::removeAll(part, kTags[t]);
        break;
      }
    }
  }
  return info;
}

void tradePosition(DecoderSteps& steps, std::string_view piece) {
  std::size_t open = piece.find('[');
  // Only the text after the first "[" counts, with every "]" removed.
  std::string body = wire::removeAll(open == std::string_view::npos ? piece : piece.substr(open + 1), "]");
  if (body.empty()) return;
  auto parts = wire::split(body, "#");
  if (parts.size() < 6) return;
  steps.push_back(deliver(Msg::TradePosition, positionFromParts(parts)));
}

void tradeSummary(DecoderSteps& steps, std::string_view piece) {
  // A piece cut from the reply's middle may still begin with "#@".
  if (piece.starts_with("#@")) piece.remove_prefix(2);
  auto parts = wire::split(wire::field(piece, 1), "#");
  if (parts.size() < 6) return;
  steps.push_back(
      deliver(Msg::TradeSummary, SummaryResult{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                                               std::string(parts[3]), std::string(parts[4]), std::string(parts[5])}));
}

// One reply; `tradeState` follows what the steps do to the trade state.
void decodeTradeReply(DecoderSteps& steps, std::string_view m, int& tradeState) {
  if (decodeStatusReply(steps, m, tradeState, [&] { appendLoggedIn(steps, kRoleTrade, tradeState); })) return;
  const std::string_view kind = replyKind(m);
  if (kind == "SameLogin") {
    steps.push_back(act(ActionKind::ForcedLogout));
    // The rest of this reply is skipped, and later replies in the message see the forced-out
    // state.
    tradeState = kForcedOut;
    return;
  }
  for (std::string_view piece : wire::split(m, "#@")) {
    // Each "#@" piece of an OrderInfo reply gives its own order-reply delivery.
    if (kind == "OrderInfo") steps.push_back(deliverToSlot(ReplySlot::OrderReply, orderInfoFrom(piece)));
    if (kind == "PositionResult") tradePosition(steps, piece);
    if (kind == "SummaryResult") tradeSummary(steps, piece);
  }
}

}  // namespace

DecoderSteps decodeTradeMessage(std::string_view m, int tradeState) {
  DecoderSteps steps;
  for (std::string_view reply : wire::replies(m)) decodeTradeReply(steps, reply, tradeState);
  return steps;
}

}  // namespace velmora::gateway
