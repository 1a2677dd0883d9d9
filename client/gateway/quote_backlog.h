#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::gateway {

// The latest value of every market push item of one connection, for when
// its reader falls behind. A push piece "[CODE][KEY=VALUE]" sets one field
// of one contract; the market decoder keeps only the last value of a field,
// so a later item for the same contract and key makes the earlier one
// redundant. Folding keeps, per contract and key (as the decoder picks the
// key: the first of its keys the item contains), the item last received,
// and hands them back in the order of their last arrival, which is the order
// the decoder would have applied the surviving items in. Volumes are whole
// numbers, not increments, so the latest volume is the right one and the
// decoder's current hand becomes the difference over the folded span.
// The decoder also raises the high and lowers the low with every last
// price, so the highest and lowest last price since the last high and low
// item go back too, just before the latest last price.
//
// Messages holding a status or a contract list are never folded: they keep
// their place in the queue. Not thread-safe; the connection's queue lock
// guards it.
class QuoteBacklog {
 public:
  // Distinct contracts kept at most; items of further codes are dropped
  // (and counted), since no market lists that many.
  static constexpr std::size_t kMaxContracts = 20'000;

  // True for a message made only of push pieces.
  static bool foldable(std::string_view text);

  // Folds the push pieces of a foldable message; `stamp` is its arrival.
  void fold(std::string_view stamp, std::string_view text);

  bool empty() const { return m_items == 0; }
  // Text the backlog would hand back now, about.
  std::size_t bytes() const { return m_bytes; }
  // The folded pushes as one message text, stamped with the latest arrival,
  // and an empty backlog.
  std::string take(std::string& stamp);

  // Items dropped because a later one replaced them (or past kMaxContracts).
  std::uint64_t shedItems() const { return m_shed; }

 private:
  static constexpr std::size_t kKnownKeys = 12;
  struct Slot {
    std::string item;
    std::uint64_t sequence = 0;  // 0: empty
  };
  struct Contract {
    std::array<Slot, kKnownKeys> known;
    std::vector<Slot> other;  // items with none of the keys, kept verbatim
    // Last-price items since the last high (low) item, with their value.
    Slot highest;
    Slot lowest;
    double highestValue = 0;
    double lowestValue = 0;
  };
  struct CodeHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void foldItem(std::string_view code, std::string_view item);
  void trackExtremes(Contract& contract, int key, std::string_view item);
  Slot& slotFor(Contract& contract, std::string_view item);

  std::unordered_map<std::string, Contract, CodeHash, std::equal_to<>> m_contracts;
  std::string m_stamp;
  std::uint64_t m_sequence = 0;
  std::size_t m_items = 0;
  std::size_t m_bytes = 0;
  std::uint64_t m_shed = 0;
};

}  // namespace velmora::gateway
