#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/records/depth_levels.h"
#include "client/records/tick_list.h"

namespace velmora::market {

// Bits of Quote::changeFlags.
constexpr std::int32_t kVolumeMoved = 1;  // currentHand is non-zero
constexpr std::int32_t kLastChanged = 2;  // last differs from the previous quote

// The latest market picture of one contract. Every value is a text as
// received (numbers are never reformatted); a new quote has all texts empty.
struct Quote {
  std::string stamp;
  std::string code;
  std::string name;
  std::string last;
  std::string bidVolume;
  std::string bidPrice;
  std::string askVolume;
  std::string askPrice;
  std::string volume;
  std::string currentHand;  // "现手": volume since the previous quote of this contract
  std::string high;
  std::string low;
  std::string open;
  std::string prevClose;
  std::string change;         // last - prevClose, "%f"
  std::string changePercent;  // change * 100 / prevClose, "%f"
  std::string startTime;
  std::string stopTime;
  std::uint8_t pending = 0;  // changed and not yet announced in a QuoteMessage
  std::int32_t changeFlags = 0;
  // Five-level depth in the HTTP order: a1 price, a1 volume ... a5 volume,
  // then b1 price, b1 volume ... b5 volume. Empty from the gateway.
  DepthLevels levels;

  bool operator==(const Quote&) const = default;
};

// Payload of message 11108 (Msg::Quote). Owned by the sender for the call.
struct QuoteMessage {
  std::int32_t stale = 0;         // 1: not live (suspended stock, or the gateway feed is down)
  std::int32_t connectionId = 0;  // the sending connection; 0 from HTTP
  Quote latest;
  TickList ticks;  // gateway quotes since the previous message, oldest first

  bool operator==(const QuoteMessage&) const = default;
};

// Payload of 11108 from a gateway market reader: the message of every
// contract announced in one reader cycle, in announcement order. One send
// per cycle instead of one per contract; the messages belong to the sender
// (the reader's decoder, or a copy its outlet keeps for the GUI thread) and
// hold still only while the handler runs.
class QuoteBatch {
 public:
  // A copy of the span would dangle: the hub delivers it while the sender
  // waits, unless the sender hands it over with the memory it points into.
  static constexpr bool kBorrowsSendersMemory = true;

  QuoteBatch() = default;
  explicit QuoteBatch(std::span<const QuoteMessage* const> messages) : m_messages(messages) {}

  std::size_t size() const { return m_messages.size(); }
  bool empty() const { return m_messages.empty(); }
  const QuoteMessage& operator[](std::size_t i) const { return *m_messages[i]; }
  std::span<const QuoteMessage* const> messages() const { return m_messages; }

  // Equal messages in the same order, wherever they are kept.
  bool operator==(const QuoteBatch& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
      if (!((*this)[i] == other[i])) return false;
    }
    return true;
  }

 private:
  std::span<const QuoteMessage* const> m_messages;
};

}  // namespace velmora::market
