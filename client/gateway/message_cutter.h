#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "client/gateway/byte_buffer.h"

namespace velmora::gateway {

// Cuts the byte stream of one connection into messages, on the raw wire
// bytes, with no socket involved. Two framings share a stream, and each
// message starts where the one before it ended (or at the stream's start):
//
//  - a message starting with "^^" is a frame: "^^" + decimal payload length
//    + "~~" + payload; the first "~~" behind the "^^" ends the length text.
//    Its leading digits are the length (none: 0). A length text over 32
//    characters, or a frame that could not fit in `limit`, drops that
//    header only; cutting goes on behind it.
//  - any other message is text ended by "#@". Replies that follow each
//    other go on as one message (the decoders split them), up to the last
//    "#@" of the read or the first "#@" that a frame follows directly.
//
// A "^^" inside a reply is the reply's own text (a customer's order code may
// hold one), never a frame: a frame can only follow a complete message, so
// only the first bytes behind one are looked at. A server writes whole
// messages, so every real frame starts at such a boundary and none is
// missed. The messages do not depend on how the stream was split into
// reads, apart from how many replies one "#@" message holds.
//
// Nothing is buffered beyond `limit` bytes: text that waits for its "#@"
// past it is discarded.
//
// Messages are cut from the read in place; only the unfinished tail of a
// read is copied into the buffer, and the next read adds just the bytes that
// finish it, so each byte is copied at most once.
// Not thread-safe; the owning connection's lock guards it.
class MessageCutter {
 public:
  static constexpr std::size_t kDefaultLimit = 8 * 1024 * 1024;
  static constexpr std::size_t kMaxLengthText = 32;
  // Receives each message, valid only during the call.
  using Sink = std::function<void(std::string_view message)>;

  explicit MessageCutter(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

  // Hands every message completed by this read to `sink`, in order, and
  // keeps what is unfinished.
  void feed(std::string_view bytes, const Sink& sink);

  // Drops what waits for more bytes (counted as discarded): a new stream
  // starts.
  void reset() { discardAll(); }

  std::size_t buffered() const { return m_buffer.size(); }
  std::size_t limit() const { return m_limit; }
  // Bytes thrown away so far by the discard rules (and failed allocations).
  std::uint64_t discardedBytes() const { return m_discardedBytes; }

 private:
  struct Prefix {
    std::size_t length;  // bytes of the read to add to the buffer
    bool completes;      // the buffer can be cut further afterwards
  };

  // Cuts every complete message from the front of `window`; returns how many
  // leading bytes are done with (sent on or dropped). The rest waits.
  std::size_t cut(std::string_view window, const Sink& sink);
  // How much of `bytes` the buffered, unfinished part needs before it can be
  // cut again.
  Prefix completingPrefix(std::string_view bytes) const;
  void discardAll();

  ByteBuffer m_buffer;
  std::size_t m_limit;
  std::uint64_t m_discardedBytes = 0;
  // Length of the frame at the front of the unfinished part once its header
  // is known, else 0.
  std::size_t m_frameEnd = 0;
};

}  // namespace velmora::gateway
