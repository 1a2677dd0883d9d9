#pragma once

#include <optional>
#include <string>

#include "client/gateway/server_record.h"

namespace velmora::gateway {

// Re-login at an assigned server with the account's login mark:
// "login@mark:M#name:U#loginrange:R#@", M = md5(md5(password) + mark + R),
// R = record field 9. Digests are over the GBK bytes.
std::string markReloginText(const std::string& userName, const std::string& password, const std::string& mark,
                            const ServerRecord& record);

// Fallback re-login at the login gateway for one role:
// "login@uName:U#uPwd:D#uContract:ROLE[#uRange:RANGE]#@".
std::string fallbackReloginText(const std::string& userName, const std::string& password, const std::string& role,
                                const std::string& rangeCode);

// What a fallback re-login reply gives back: the new mark and the fields 2-9
// of the first record of "#markserver:". Nothing when the reply is not usable
// (fewer than seven "#" pieces, or a record of fewer than ten fields).
struct FallbackAssignment {
  std::string mark;  // empty when the reply carried none
  bool hasMark = false;
  ServerRecord record;
};
std::optional<FallbackAssignment> parseFallbackReply(const std::string& reply, const ServerRecord& current);

}  // namespace velmora::gateway
