/*
 * Builds the texts a connection sends for its two kinds of re-login and reads the gateway's reply
 * to the fallback one. Both builders only join tagged fields; the digests come from the crypto and
 * login-digest helpers. parseFallbackReply never edits the current record in place. It copies the
 * record and overwrites fields from the first markserver record, so an unusable reply leaves the
 * connection's record untouched.
 */
#include "client/gateway/connection/relogin_messages.h"

#include <string_view>

#include "client/records/text_ops.h"

#include "client/gateway/login_digest.h"
#include "platform/crypto.h"
#include "platform/text_codec.h"

namespace velmora::gateway {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string markReloginText(const std::string& userName, const std::string& password, const std::string& mark,
                            const ServerRecord& record) {
  namespace crypto = platform::crypto;
  namespace text = platform::text;
  std::string digest = crypto::md5Hex(crypto::md5Hex(text::utf8ToGbkLossy(password)) + text::utf8ToGbkLossy(mark) +
                                      text::utf8ToGbkLossy(record.range()));
  return "login@mark:" + digest + "#name:" + userName + "#loginrange:" + record.range() + "#@";
}

std::string fallbackReloginText(const std::string& userName, const std::string& password, const std::string& role,
                                const std::string& rangeCode) {
  std::string digest = passwordDigest(userName, password).value_or(std::string(32, '0'));
  std::string text = "login@uName:" + userName + "#uPwd:" + digest + "#uContract:" + role;
  // The range piece is left out entirely when the range code is empty.
  if (!rangeCode.empty()) text += "#uRange:" + rangeCode;
  return text + "#@";
}

std::optional<FallbackAssignment> parseFallbackReply(const std::string& reply, const ServerRecord& current) {
  // Pieces come from the reply's field 1, and the scan below starts at index 1, so a tag in piece
  // 0 is ignored.
  auto pieces = wire::split(wire::field(reply, 1), "#");
  if (pieces.size() < 7) return std::nullopt;

  FallbackAssignment assignment;
  std::string_view markServers;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (startsWith(pieces[i], "mark:")) {
      assignment.mark = std::string(pieces[i].substr(5));
      assignment.hasMark = true;
    } else if (startsWith(pieces[i], "markserver:")) {
      markServers = pieces[i].substr(11);
    }
  }
  // Records are "&"-separated; the gateway answers with one. Taking the first
  // keeps the separator out of the last field (the range sent at re-login).
  auto parts = wire::split(markServers.substr(0, markServers.find('&')), "|");
  if (parts.size() < ServerRecord::kReplyFields) return std::nullopt;
  assignment.record = current;
  // Only fields 2 to 9 come from the reply; the others keep the current record's values unless the
  // next step sets fields 10 and 11.
  for (std::size_t i = 2; i <= 9; ++i) assignment.record.fields[i] = std::string(parts[i]);
  if (assignment.record.fields[6] == "1") {
    assignment.record.fields[10] = "06:00";
    assignment.record.fields[11] = "24:00";
  }
  return assignment;
}

}  // namespace velmora::gateway
