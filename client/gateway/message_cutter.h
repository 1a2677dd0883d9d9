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
//  - "^^" + decimal payload length + "~~" + payload. The length text holds at
//    most 32 characters; its leading digits are the length (none: 0). A "~~"
//    before the "^^", or a longer length text, discards the whole buffer.
//    Bytes in front of the "^^" are dropped with the frame.
//  - text ended by "#@" (used when the buffer holds no "^^"): everything up
//    to and including the last "#@" of the buffer goes on as one message
//    (it may hold several replies; the decoders split them). Text after the
//    last "#@" stays for the next read.
//
// Nothing is buffered beyond `limit` bytes: a frame whose header and payload
// do not fit in it, or a waiting buffer that grows past it, is discarded.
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
