// The cutting loop of a server connection on arbitrary bytes, fed in reads of
// varying size: never a crash, never a buffer past the limit, never more
// message bytes out than came in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/gateway/message_cutter.h"
#include "platform/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A small limit, so that the discard rules are reached too.
  velmora::gateway::MessageCutter cutter(4096);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t out = 0;
  auto sink = [&](std::string_view message) {
    out += message.size();
    (void)velmora::platform::text::gbkToUtf8Lossy(message);
  };
  // Read sizes follow the bytes themselves, so the same input always splits
  // the same way and different inputs split differently.
  std::size_t pos = 0;
  unsigned step = 0;
  while (pos < input.size()) {
    std::size_t n = 1 + (static_cast<unsigned char>(input[pos]) + step * 31u) % 97u;
    if (n > input.size() - pos) n = input.size() - pos;
    cutter.feed(input.substr(pos, n), sink);
    if (cutter.buffered() > cutter.limit()) std::abort();
    pos += n;
    ++step;
  }
  if (out + cutter.buffered() > input.size()) std::abort();
  return 0;
}
