/*
 * Turns one query-connection message into decoder steps: wire::replies cuts it into replies, and
 * each reply is trimmed, checked first for a re-login verdict or the outdated-client notice, then
 * handed by its kind to one handler that appends steps. The query state is passed by reference
 * from reply to reply, so once one reply has logged the route in, a later accept in the same
 * message adds no logged-in steps. The position, order and summary handlers also set the received
 * flags that the start-up poll waits for.
 */
#include "client/gateway/decoders/query_decoder.h"

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/reply_fields.h"
#include "client/gateway/decoders/status_reply.h"

namespace velmora::gateway {

namespace {

using platform::Msg;

// Nothing when the route is already logged in, so repeated accepts add no second poll.
void queryLoggedIn(DecoderSteps& steps, int queryState) {
  if (queryState == kLoggedIn) return;
  // The received flags are cleared before the state is set and the poll starts, so flags set
  // before this re-login cannot end the new poll.
  steps.push_back(act(ActionKind::EndDeskCommand));
  steps.push_back(act(ActionKind::TakeInitialising));
  steps.push_back(act(ActionKind::ClearReceivedFlags));
  // The state is 1 before the poll starts: the poll ends as soon as it sees another state.
  steps.push_back(setConnectionState(kRoleQuery, kLoggedIn));
  steps.push_back(act(ActionKind::StartStartupPoll));
  steps.push_back(deliver(Msg::ConnectionState, {}, kRoleQuery, kLoggedIn));
}

// The positions flag is set first, even for an empty or malformed reply.
void positions(DecoderSteps& steps, std::string_view m) {
  steps.push_back(setReceivedFlag(ReceivedFlag::Positions));
  auto endOfReply = [&] {
    steps.push_back(deliverToSlot(ReplySlot::PositionReply));
    steps.push_back(act(ActionKind::EndDeskCommand));
  };
  // A lone "#" means no positions: only the recordless delivery that ends the reply.
  std::string_view t = wire::field(m, 1);
  if (t == "#") {
    endOfReply();
    return;
  }
  // Splitting on "]" leaves each piece with its leading "[": "[A#L#10#5.2#1#USD]#" gives
  // "[A#L#10#5.2#1#USD" and "#", and the second piece ends the reply.
  for (std::string_view piece : wire::split(t, "]")) {
    if (piece == "#") {
      endOfReply();
      return;
    }
    std::string item = wire::removeAll(wire::removeAll(piece, "["), "]");
    if (item.empty()) {
      steps.push_back(act(ActionKind::ResetTicks));
      continue;
    }
    auto parts = wire::split(item, "#");
    // Items with fewer than six parts are dropped without a tick reset.
    if (parts.size() < 6) continue;
    steps.push_back(deliverToSlot(ReplySlot::PositionReply, positionFromParts(parts)));
    steps.push_back(act(ActionKind::ResetTicks));
  }
  // Reached only when no "#" piece came, so the desk command ends without the recordless delivery.
  steps.push_back(act(ActionKind::EndDeskCommand));
}

// An empty item or one with fewer than 12 parts comes back blank, yet orderList still puts it on
// the page.
SubmittedOrdersResult orderItem(std::string_view piece) {
  SubmittedOrdersResult item;
  std::string body = wire::removeAll(wire::removeAll(piece, "["), "]");
  if (body.empty()) return item;
  auto parts = wire::split(body, "#");
  if (parts.size() < 12) return item;
  auto names = contractNames(parts[0]);
  item.s[0] = std::move(names.code);
  item.s[1] = std::move(names.name);
  item.s[2] = std::move(names.third);
  // Parts 1 to 11 go to s[3] to s[13], so the blanks are removed from parts 5 and 6.
  for (std::size_t k = 1; k <= 11; ++k) item.s[k + 2] = parts[k];
  item.s[7] = wire::removeChar(item.s[7], ' ');
  item.s[8] = wire::removeChar(item.s[8], ' ');
  return item;
}

void orderList(DecoderSteps& steps, std::string_view m) {
  std::string_view t = wire::field(m, 1);
  if (t == "#") {
    steps.push_back(setReceivedFlag(ReceivedFlag::Orders));
    steps.push_back(deliverToSlot(ReplySlot::OrderListReply));
    return;
  }
  auto pieces = wire::split(t, "]");
  SubmittedOrdersPage page;
  // The piece behind the final "]" is not an item.
  page.items.reserve(pieces.size() - 1);
  // Every piece but the last becomes an item: "[A…][B…]" splits into "[A…", "[B…" and "", giving
  // two items and a count of 2.
  for (std::size_t k = 0; k + 1 < pieces.size(); ++k) page.items.push_back(orderItem(pieces[k]));
  auto count = static_cast<std::intptr_t>(page.items.size());
  steps.push_back(setReceivedFlag(ReceivedFlag::Orders));
  steps.push_back(deliverToSlot(ReplySlot::OrderListReply, std::move(page), 0, count));
}

// Sets no received flag and sends no closing delivery; items with fewer than four parts are
// dropped.
void executions(DecoderSteps& steps, std::string_view m) {
  for (std::string_view piece : wire::split(wire::field(m, 1), "]")) {
    std::string body = wire::removeAll(wire::removeAll(piece, "["), "]");
    if (body.empty()) continue;
    auto parts = wire::split(body, "#");
    if (parts.size() < 4) continue;
    steps.push_back(
        deliverToSlot(ReplySlot::ExecReply,
                      ExecOrdersResult{wire::removeAll(wire::gbkHead(parts[0], 8), "#"),
                                       wire::removeAll(wire::gbkTail(parts[0], 8), "#"), wire::removeAll(parts[1], "#"),
                                       wire::removeAll(parts[2], "#"), wire::removeAll(parts[3], "#")}));
  }
}

void summary(DecoderSteps& steps, std::string_view m) {
  // Set even when the reply has six parts or fewer and nothing is delivered.
  steps.push_back(setReceivedFlag(ReceivedFlag::Summary));
  auto parts = wire::split(wire::field(m, 1), "#");
  if (parts.size() <= 5) return;
  steps.push_back(deliverToSlot(ReplySlot::SummaryReply,
                                SummaryResult{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                                              std::string(parts[3]), std::string(parts[4]), std::string(parts[5])}));
}

// The text between the first "@" and the first "#" behind it.
std::string passwordResult(std::string_view m) {
  std::size_t at = m.find('@');
  if (at == std::string_view::npos) return {};
  std::size_t hash = m.find('#');
  // Only the first "#" counts: a "#" before the "@" gives empty text; "EditPwdResult@ok#@" gives
  // "ok".
  if (hash == std::string_view::npos || hash < at) return {};
  return std::string(m.substr(at + 1, hash - at - 1));
}

// One reply; `queryState` follows what the steps do to the query state.
void decodeQueryReply(DecoderSteps& steps, std::string_view reply, int& queryState) {
  std::string_view m = wire::trim(reply);
  if (m.empty()) return;
  // The accept callback runs with the state from before decodeStatusReply sets it to logged in.
  if (decodeStatusReply(steps, m, queryState, [&] { queryLoggedIn(steps, queryState); })) return;
  const std::string_view kind = replyKind(m);
  if (kind == "PositionResult") {
    positions(steps, m);
  } else if (kind == "SubmittedOrdersResult") {
    orderList(steps, m);
  } else if (kind == "ExecOrdersResult") {
    executions(steps, m);
  } else if (kind == "SummaryResult") {
    summary(steps, m);
  } else if (kind == "EditPwdResult") {
    steps.push_back(deliver(Msg::PasswordChangeResult, PasswordChangeReply{passwordResult(m)}));
  } else if (kind == "ClientResult") {
    steps.push_back(deliver(Msg::CustomerList, CustomerListText{std::string(wire::field(m, 1))}));
  }
}

}  // namespace

DecoderSteps decodeQueryMessage(std::string_view message, int queryState) {
  DecoderSteps steps;
  // The state is a copy: changes made while decoding this message do not reach the caller.
  for (std::string_view reply : wire::replies(message)) decodeQueryReply(steps, reply, queryState);
  return steps;
}

}  // namespace velmora::gateway
