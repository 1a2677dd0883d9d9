#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "client/gateway/byte_buffer.h"

namespace velmora::gateway {

// Cuts the byte stream of one connection into messages, on the raw wire
// bytes, with no socket involved. Two framings share a stream:
//
//  - "^^" + decimal payload length + "~~" + payload; the first "~~" behind
//    the "^^" ends the length text. Its leading digits are the length (none:
//    0). A length text over 32 characters, or a frame that could not fit in
//    `limit`, drops that header only; cutting goes on behind it.
//  - text ended by "#@": everything up to and including the last "#@" goes
//    on as one message (it may hold several replies; the decoders split
//    them). Text after the last "#@" stays for the next read.
//
// Replies in front of a "^^" go on as one message before the frame; only
// the text between the last of them and the "^^" is dropped, since it can
// never be ended. The messages do not depend on how the stream was split
// into reads, apart from how many replies one "#@" message holds.
//
// Nothing is buffered beyond `limit` bytes: text that waits for its "#@"
// past it is discarded.
// Not thread-safe; the owning connection's lock guards it.
class MessageCutter {
 public:
  static constexpr std::size_t kDefaultLimit = 8 * 1024 * 1024;
  static constexpr std::size_t kMaxLengthText = 32;
  // Receives each message, valid only during the call.
  using Sink = std::function<void(std::string_view message)>;

  explicit MessageCutter(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

  // Appends one read and hands every complete message to `sink`, in order.
  void feed(std::string_view bytes, const Sink& sink);

  std::size_t buffered() const { return m_buffer.size(); }
  std::size_t limit() const { return m_limit; }
  // Bytes thrown away so far by the discard rules (and failed allocations).
  std::uint64_t discardedBytes() const { return m_discardedBytes; }

 private:
  void discardAll();
  void dropFront(std::size_t n);

  ByteBuffer m_buffer;
  std::size_t m_limit;
  std::uint64_t m_discardedBytes = 0;
  // Offsets before which the buffer is known to hold no "^^" / "~~" / "#@",
  // so that a message arriving in many reads is not scanned again each time.
  std::size_t m_noCaretBefore = 0;
  std::size_t m_noTildeBefore = 0;
  std::size_t m_noTerminatorBefore = 0;
};

}  // namespace velmora::gateway
