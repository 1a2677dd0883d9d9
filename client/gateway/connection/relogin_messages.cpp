#include "client/gateway/connection/relogin_messages.h"

#include <vector>

#include "client/gateway/login_digest.h"
#include "platform/crypto.h"
#include "platform/text_codec.h"

namespace velmora::gateway {

namespace {

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    auto at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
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
  if (!rangeCode.empty()) text += "#uRange:" + rangeCode;
  return text + "#@";
}

std::optional<FallbackAssignment> parseFallbackReply(const std::string& reply, const ServerRecord& current) {
  // field 1 when cut at "@"
  auto first = reply.find('@');
  if (first == std::string::npos) return std::nullopt;
  auto second = reply.find('@', first + 1);
  std::string body = reply.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  auto pieces = splitAt(body, '#');
  if (pieces.size() < 7) return std::nullopt;

  FallbackAssignment assignment;
  std::string markServers;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string piece = "#" + pieces[i];
    if (startsWith(piece, "#mark:")) {
      assignment.mark = piece.substr(6);
      assignment.hasMark = true;
    } else if (startsWith(piece, "#markserver:")) {
      markServers = piece.substr(12);
    }
  }
  // Records are "&"-separated; the gateway answers with one. Taking the first
  // keeps the separator out of the last field (the range sent at re-login).
  markServers = markServers.substr(0, markServers.find('&'));
  auto parts = splitAt(markServers, '|');
  if (parts.size() < 10) return std::nullopt;
  assignment.record = current;
  for (std::size_t i = 2; i <= 9; ++i) assignment.record.fields[i] = parts[i];
  if (assignment.record.fields[6] == "1") {
    assignment.record.fields[10] = "06:00";
    assignment.record.fields[11] = "24:00";
  }
  return assignment;
}

}  // namespace velmora::gateway
