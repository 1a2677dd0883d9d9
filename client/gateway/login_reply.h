#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/gateway/server_record.h"

namespace velmora::gateway {

class UserProfile;

// loginStatus of the login connection.
enum LoginStatus : int {
  kLoginIdle = 0,           // no attempt yet, or attempt started
  kLoginAccepted = 1,       // reply parsed, servers known
  kLoginConnected = 2,      // connected to the login gateway, no reply yet
  kLoginNetworkError = -1,  // error or closed connection before the reply
  kLoginRefused = -2,       // user name or password refused
  kLoginUnreadable = -4,    // reply unreadable (server data error)
  kLoginServerBusy = -5,    // "loginresult@status:-3": the servers are full
};

// What an accepted login reply carries. A tag absent from the reply is
// nothing, so that applying the reply leaves that profile field as it was.
struct LoginReply {
  std::optional<std::string> mark, code, trademark, loginRange, nickname, markServers;
  std::array<std::vector<ServerRecord>, 6> serverLists;  // index type - 1
};

// Parses a complete login reply (UTF-8; it ends with "&#@"). Returns
// kLoginAccepted with `reply` filled, kLoginRefused for
// "loginresult@status:-1", or kLoginUnreadable: no status at all, a record
// with fewer than ten "|"-fields, a server type other than 1-6, or no server
// record. A record with the type and role of an earlier one of its list is
// dropped. Never throws; any text is safe.
int parseLoginReply(std::string_view text, LoginReply& reply);

// Parses and applies to the profile: the six server lists are always
// replaced (emptied unless accepted); the tags are written only when the
// reply is accepted. Returns what parseLoginReply returned.
int applyLoginReply(std::string_view text, UserProfile& profile);

}  // namespace velmora::gateway
