/*
 * Shared cuts and tests for the trade and query reply decoders. A reply's kind is read from its
 * structure, and the login verdict, contract names and position records are built on top of it.
 * appendLoggedIn adds the state change and its status delivery only when the state is not yet
 * logged in.
 */
#include "client/gateway/decoders/reply_fields.h"

namespace velmora::gateway {

namespace {

std::string_view withoutEnd(std::string_view reply) {
  reply = wire::trim(reply);
  // The "#@" end goes before the kind is cut, so "SameLogin#@" reads "SameLogin".
  if (reply.ends_with("#@")) reply.remove_suffix(2);
  return reply;
}

}  // namespace

std::string_view replyKind(std::string_view reply) {
  std::string_view body = withoutEnd(reply);
  // A stray "#" left in front (a doubled separator) does not hide the word.
  std::size_t start = body.find_first_not_of("# \t\r\n");
  if (start == std::string_view::npos) return {};
  body.remove_prefix(start);
  // "#OrderInfo@x#@" gives "OrderInfo"; with no "@", the whole remaining body is the kind.
  return wire::trim(body.substr(0, body.find('@')));
}

ReplyStatus replyStatus(std::string_view reply) {
  // The kind must be exactly "loginresult", lowercase.
  if (replyKind(reply) != "loginresult") return ReplyStatus::None;
  auto parts = wire::split(wire::field(withoutEnd(reply), 1), "#");
  if (parts[0] == "status:-1") return ReplyStatus::ReloginRefused;
  if (parts[0] == "status:-2") return ReplyStatus::OutdatedClient;
  if (parts[0] != "status:1") return ReplyStatus::None;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    // The first "name:" field after "status:1" makes it an accept; without one, None.
    if (parts[k].starts_with("name:")) return ReplyStatus::ReloginAccepted;
  }
  return ReplyStatus::None;
}

ContractNames contractNames(std::string_view text) {
  auto pieces = wire::split(text, "|");
  ContractNames names;
  names.code = wire::removeAll(pieces[0], "SMART ");
  // A missing or empty name takes the code after "SMART " is removed.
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
  // A multiplier reading below 1, such as "0.5" or "0", becomes "1".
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
