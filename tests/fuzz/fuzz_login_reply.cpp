// The login connection's receive handling and the reply parse on arbitrary
// bytes: never a crash, and an accepted reply always holds servers in the
// list of their type, without a duplicate type and role.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/gateway/login_reply.h"
#include "client/gateway/login_reply_collector.h"
#include "platform/text_codec.h"

namespace {

void check(std::string_view gbk) {
  using namespace velmora::gateway;
  LoginReply reply;
  int result = parseLoginReply(velmora::platform::text::gbkToUtf8Lossy(gbk), reply);
  if (result != kLoginAccepted && result != kLoginRefused && result != kLoginUnreadable) std::abort();
  std::size_t total = 0;
  for (std::size_t i = 0; i < reply.serverLists.size(); ++i) {
    const auto& list = reply.serverLists[i];
    total += list.size();
    for (std::size_t a = 0; a < list.size(); ++a) {
      if (list[a].type() != std::string(1, static_cast<char>('1' + i))) std::abort();
      for (std::size_t b = a + 1; b < list.size(); ++b) {
        if (list[a].role() == list[b].role()) std::abort();
      }
    }
  }
  if ((result == kLoginAccepted) != (total > 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input);
  // As the login connection sees it: two reads, split in the middle.
  velmora::gateway::LoginReplyCollector collector(4096);
  for (std::string_view read : {input.substr(0, size / 2), input.substr(size / 2)}) {
    auto result = collector.feed(read);
    if (result.outcome == velmora::gateway::LoginReplyCollector::Outcome::kComplete) check(result.reply);
    if (collector.buffered() > 4096) std::abort();
  }
  return 0;
}
