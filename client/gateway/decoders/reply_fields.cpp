#include "client/gateway/decoders/reply_fields.h"

namespace velmora::gateway {

ContractNames contractNames(std::string_view text) {
  auto pieces = wire::split(text, "|");
  ContractNames names;
  names.code = wire::removeAll(pieces[0], "SMART ");
  names.name = pieces.size() > 1 && !pieces[1].empty() ? std::string(pieces[1]) : names.code;
  if (pieces.size() > 2) names.third = pieces[2];
  return names;
}

PositionResult positionFromParts(std::span<const std::string_view> parts) {
  PositionResult p;
  if (parts.size() < 6) return p;
  auto names = contractNames(parts[0]);
  p.code = std::move(names.code);
  p.name = std::move(names.name);
  p.third = std::move(names.third);
  p.direction = parts[1];
  p.quantity = parts[2];
  p.averageCost = parts[3];
  p.multiplier = wire::readNumber(parts[4]) < 1 ? std::string("1") : std::string(parts[4]);
  p.currency = parts[5];
  return p;
}

void appendLoggedIn(DecoderSteps& steps, StatusRole role, int currentState) {
  if (currentState == kLoggedIn) return;
  steps.push_back(setConnectionState(role, kLoggedIn));
  steps.push_back(deliver(platform::Msg::ConnectionState, {}, role, kLoggedIn));
}

}  // namespace velmora::gateway
