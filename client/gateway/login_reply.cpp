/*
 * Parses the UTF-8 text of a login reply into tag values and six server lists, then copies an
 * accepted result into UserProfile. parseLoginReply checks the status and splits the text between
 * the first two "@" on "#". It matches each piece against kTags by prefix, and parseServers turns
 * the markserver value into ServerRecords grouped by type. applyLoginReply runs the parse and
 * writes the profile in one update.
 */
#include "client/gateway/login_reply.h"

#include "client/gateway/user_profile.h"

namespace velmora::gateway {

namespace {

constexpr std::string_view kAccepted = "loginresult@status:1";
constexpr std::string_view kRefused = "loginresult@status:-1";

// Every piece between separators, empty ones included.
std::vector<std::string_view> splitAll(std::string_view text, char separator) {
  // An empty text gives one empty piece, and "a#" gives "a" and an empty piece.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool takeTag(std::string_view piece, std::string_view tag, std::optional<std::string>& value) {
  // This is a prefix match; the rest of the piece, possibly empty, becomes the value.
  if (piece.substr(0, tag.size()) != tag) return false;
  value = std::string(piece.substr(tag.size()));
  return true;
}

// Server records of "markserver": "&"-separated (empty pieces skipped, the
// value ends with "&"), each ten "|"-separated fields or more.
int parseServers(std::string_view markServers, LoginReply& reply) {
  for (std::string_view piece : splitAll(markServers, '&')) {
    if (piece.empty()) continue;
    auto parts = splitAll(piece, '|');
    if (parts.size() < ServerRecord::kReplyFields) return kLoginUnreadable;
    ServerRecord record;
    for (std::size_t i = 0; i < ServerRecord::kReplyFields; ++i) record.fields[i] = std::string(parts[i]);
    const std::string& type = record.type();
    // The type must be a single digit from 1 to 6 because it becomes the list index below.
    if (type.size() != 1 || type[0] < '1' || type[0] > '6') return kLoginUnreadable;
    if (type == "1") {
      // Type 1 records get these fixed values in fields 10 and 11, whatever the reply held.
      record.fields[10] = "06:00";
      record.fields[11] = "24:00";
    }
    // Type "3", for example, goes to serverLists[2].
    auto& list = reply.serverLists[static_cast<std::size_t>(type[0] - '1')];
    bool duplicate = false;
    for (const auto& earlier : list) {
      // Every record in a list has the same type, so in effect a record is dropped when an earlier
      // one has the same role, and the first one is kept.
      if (earlier.type() == record.type() && earlier.role() == record.role()) duplicate = true;
    }
    if (!duplicate) list.push_back(std::move(record));
  }
  return kLoginAccepted;
}

struct Tag {
  std::string_view name;
  std::optional<std::string> LoginReply::*field;
};

// Compared in this order (each follows a "#"); the first hit wins.
constexpr Tag kTags[] = {
    {"mark:", &LoginReply::mark},           {"code:", &LoginReply::code},
    {"trademark:", &LoginReply::trademark}, {"loginrange:", &LoginReply::loginRange},
    {"nikename:", &LoginReply::nickname},   {"markserver:", &LoginReply::markServers},
};

}  // namespace

int parseLoginReply(std::string_view text, LoginReply& reply) {
  reply = LoginReply{};
  if (text.find(kAccepted) == std::string_view::npos) {
    // A reply that says neither yes nor no is not a login.
    return text.find(kRefused) != std::string_view::npos ? kLoginRefused : kLoginUnreadable;
  }
  std::size_t first = text.find('@');
  // kAccepted contains "@", so first is always found here. For
  // "loginresult@status:1#mark:A#markserver:x&#@" the body is "status:1#mark:A#markserver:x&#",
  // and piece 0, the status, is skipped below.
  std::size_t second = text.find('@', first + 1);
  std::string_view body =
      text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  auto pieces = splitAll(body, '#');
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    for (const auto& tag : kTags) {
      if (takeTag(pieces[i], tag.name, reply.*tag.field)) break;
    }
  }
  if (reply.markServers) {
    int result = parseServers(*reply.markServers, reply);
    if (result != kLoginAccepted) {
      // Lists filled before the bad record are dropped. The tag values stay in reply, but
      // applyLoginReply ignores them for any result other than accepted.
      reply.serverLists = {};
      return result;
    }
  }
  // An accepted status with no server record, including a reply without markserver, counts as
  // unreadable.
  for (const auto& list : reply.serverLists) {
    if (!list.empty()) return kLoginAccepted;
  }
  return kLoginUnreadable;
}

int applyLoginReply(std::string_view text, UserProfile& profile) {
  LoginReply reply;
  int result = parseLoginReply(text, reply);
  // One update writes all fields together; a tag missing from the reply leaves the profile's value
  // unchanged.
  profile.update([&](ProfileFields& f) {
    if (result == kLoginAccepted) {
      auto put = [](std::string& field, std::optional<std::string>& value) {
        if (value) field = std::move(*value);
      };
      put(f.mark, reply.mark);
      put(f.code, reply.code);
      put(f.trademark, reply.trademark);
      put(f.loginRange, reply.loginRange);
      put(f.nickname, reply.nickname);
      put(f.markServers, reply.markServers);
      f.serverLists = std::move(reply.serverLists);
    } else {
      f.serverLists = {};
    }
  });
  return result;
}

}  // namespace velmora::gateway
