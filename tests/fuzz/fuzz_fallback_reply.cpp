// The fallback re-login's reply (the login gateway answering for one role)
// and the port texts every server record and address carries: never a
// crash; a port is 0 or a real port, whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/gateway/connection/relogin_messages.h"
#include "client/gateway/login_reply.h"
#include "platform/text_codec.h"

using namespace velmora::gateway;

namespace {

void checkPort(const ServerRecord& record) {
  const int port = record.portNumber();
  if (port < 0 || port > 65535) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply =
      velmora::platform::text::gbkToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  const int port = portFromText(reply);
  if (port < 0 || port > 65535) std::abort();

  ServerRecord current;
  current.fields = {"TRADE", "1", "交易", "127.0.0.1", "17000", "0", "3", "0", "0", "R1", "09:00", "15:00"};
  if (auto assignment = parseFallbackReply(reply, current)) {
    checkPort(assignment->record);
    // The trading window is the client's own, never the reply's.
    const bool market = assignment->record.type() == "1";
    if (assignment->record.windowStart() != (market ? "06:00" : "09:00")) std::abort();
  }
  LoginReply login;
  if (parseLoginReply(reply, login) == kLoginAccepted) {
    for (const auto& list : login.serverLists) {
      for (const auto& record : list) checkPort(record);
    }
  }
  return 0;
}
