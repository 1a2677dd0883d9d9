/*
 * Turns each decoder step into one short text line, so a test compares a whole step sequence with
 * a plain list of strings, and reads typed records back out of a delivery. The single-step
 * describe picks its form from the variant alternative the step holds. The list form calls it for
 * every step except quote batches, which it expands itself. payload fetches the record of a chosen
 * delivery by its type.
 */
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "client/gateway/decoders/decoder_steps.h"

// One short line per decoder step, so a test case states everything it
// expects in one list: "11102(3,1)", "orderReply(0,0):OrderInfo",
// "state(3,1)", "flag(summary)" ...
namespace velmora::testing {

// A Delivery is written as its reply slot's name, or its message number when it has no slot, then
// wparam and lparam, then the payload's type name when a record is present. Any other step is a
// DecoderAction, written by its kind's name.
inline std::string describe(const gateway::DecoderStep& step) {
  using namespace gateway;
  // These tables are indexed directly by variant index or enum value, so their order has to match
  // the payload alternatives and the enum declarations. Entry 0 is empty because index 0 means no
  // record and slot None is written as a number instead.
  static const char* const kPayloads[] = {"",        "OrderInfo",  "UserOrderRow", "PositionResult",
                                          "Summary", "OrdersPage", "Exec",         "Password",
                                          "Clients", "QuoteBatch", "ContractList", "DepthBook"};
  static const char* const kSlots[] = {"",         "orderReply", "orderListReply", "positionReply", "summaryReply",
                                       "execReply"};
  static const char* const kActions[] = {"state",      "forcedLogout", "endDesk", "takeInit",
                                         "resetTicks", "clearFlags",   "flag",    "startPoll"};
  static const char* const kFlags[] = {"summary", "positions", "orders"};
  if (const auto* d = std::get_if<Delivery>(&step)) {
    // Example: a delivery with no slot, message 11102, wparam 3, lparam 1 and no record gives
    // "11102(3,1)".
    std::string target =
        d->slot == ReplySlot::None ? std::to_string(platform::toInt(d->message)) : kSlots[static_cast<int>(d->slot)];
    std::string text = target + "(" + std::to_string(d->wparam) + "," + std::to_string(d->lparam) + ")";
    if (d->payload.index() != 0) text += std::string(":") + kPayloads[d->payload.index()];
    return text;
  }
  const auto& a = std::get<DecoderAction>(step);
  std::string text = kActions[static_cast<int>(a.kind)];
  // Only SetConnectionState adds role and state, and only SetReceivedFlag adds its flag. Every
  // other kind is just its name, such as "startPoll".
  if (a.kind == ActionKind::SetConnectionState) {
    text += "(" + std::to_string(a.role) + "," + std::to_string(a.state) + ")";
  }
  if (a.kind == ActionKind::SetReceivedFlag) text += std::string("(") + kFlags[static_cast<int>(a.flag)] + ")";
  return text;
}

// A quote batch gives one line per quote message it carries.
inline std::vector<std::string> describe(const gateway::DecoderSteps& steps) {
  std::vector<std::string> lines;
  for (const auto& s : steps) {
    const auto* d = std::get_if<gateway::Delivery>(&s);
    // A batch line always uses the message number and ignores the slot. A batch of three quotes
    // adds the same "n(w,l):QuoteMessage" line three times, and an empty batch adds no line.
    const auto* batch = d != nullptr ? std::get_if<market::QuoteBatch>(&d->payload) : nullptr;
    if (batch == nullptr) {
      lines.push_back(describe(s));
      continue;
    }
    const std::string line = std::to_string(platform::toInt(d->message)) + "(" + std::to_string(d->wparam) + "," +
                             std::to_string(d->lparam) + "):QuoteMessage";
    lines.insert(lines.end(), batch->size(), line);
  }
  return lines;
}

// The record of delivery `i`.
template <class T>
const T& payload(const gateway::DecoderSteps& steps, std::size_t i) {
  // steps.at throws when i is past the end, and std::get throws when step i is an action or holds
  // another record type, so a wrong expectation fails loudly.
  return std::get<T>(std::get<gateway::Delivery>(steps.at(i)).payload);
}

}  // namespace velmora::testing
