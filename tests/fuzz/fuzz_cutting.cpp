// The cutting loop of a server connection on arbitrary bytes, fed in reads of
// varying size: never a crash, never a buffer past the limit, never more
// message bytes out than came in. And however the bytes are split into reads
// (one read, reads of varying size, one byte a read), the same replies come
// out in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/gateway/message_cutter.h"
#include "platform/text_codec.h"

namespace {

using velmora::gateway::MessageCutter;

// One "#@" message may carry several replies, and how many depends on the
// reads; so compare replies: each message cut behind every "#@", plus what
// follows its last "#@" (a frame payload without one).
void appendReplies(std::vector<std::string>& out, std::string_view message) {
  std::size_t pos = 0;
  for (std::size_t hit = message.find("#@"); hit != std::string_view::npos; hit = message.find("#@", pos)) {
    out.emplace_back(message.substr(pos, hit + 2 - pos));
    pos = hit + 2;
  }
  if (pos < message.size() || message.empty()) out.emplace_back(message.substr(pos));
}

struct Outcome {
  std::vector<std::string> replies;
  std::size_t buffered = 0;
};

template <class NextRead>
Outcome cut(std::string_view input, std::size_t limit, NextRead nextRead) {
  MessageCutter cutter(limit);
  Outcome outcome;
  std::size_t out = 0;
  auto sink = [&](std::string_view message) {
    out += message.size();
    (void)velmora::platform::text::gbkToUtf8Lossy(message);
    appendReplies(outcome.replies, message);
  };
  std::size_t pos = 0;
  unsigned step = 0;
  while (pos < input.size()) {
    std::size_t n = nextRead(pos, step++);
    if (n > input.size() - pos) n = input.size() - pos;
    cutter.feed(input.substr(pos, n), sink);
    if (cutter.buffered() > cutter.limit()) std::abort();
    pos += n;
  }
  if (out + cutter.buffered() > input.size()) std::abort();
  outcome.buffered = cutter.buffered();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // A small limit, so that the discard rules are reached too. Read sizes
  // follow the bytes themselves, so the same input always splits the same
  // way and different inputs split differently.
  constexpr std::size_t kLimit = 4096;
  auto varying = [&](std::size_t pos, unsigned step) {
    return 1 + (static_cast<unsigned char>(input[pos]) + step * 31u) % 97u;
  };
  Outcome split = cut(input, kLimit, varying);
  // Only text waiting past the limit is dropped by when it arrived; below
  // the limit the reads must not matter.
  if (input.size() > kLimit) return 0;
  Outcome whole = cut(input, kLimit, [&](std::size_t, unsigned) { return input.size(); });
  Outcome bytes = cut(input, kLimit, [](std::size_t, unsigned) { return std::size_t{1}; });
  if (split.replies != whole.replies || bytes.replies != whole.replies) std::abort();
  if (split.buffered != whole.buffered || bytes.buffered != whole.buffered) std::abort();
  return 0;
}
