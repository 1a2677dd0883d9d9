#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "client/records/quote.h"

namespace velmora::gateway {

// Copies of a reader's quote batches that the GUI thread may read after the
// reader has moved on. Each copy is made into recycled storage: the messages
// of a given-back copy keep their texts' and ticks' room, so once the pool
// has grown to its feed a copy allocates nothing per message. A copy goes
// back to the pool when the last holder lets it go, on that holder's thread.
//
// The copies not yet given back hold at most `bound` messages: past that
// copy() refuses, and the reader waits for the GUI thread instead of
// running ahead of it. Any thread; the pool may go before its copies.
class QuoteBatchPool {
 public:
  static constexpr std::size_t kMessageBound = 2048;

  explicit QuoteBatchPool(std::size_t bound = kMessageBound);
  QuoteBatchPool(const QuoteBatchPool&) = delete;
  QuoteBatchPool& operator=(const QuoteBatchPool&) = delete;

  // A copy of the batch that stays still until its holders let it go, or
  // null when it would take the messages held out past the bound (a batch
  // larger than the bound is never copied).
  std::shared_ptr<const market::QuoteBatch> copy(const market::QuoteBatch& batch);

  // Messages in copies not yet given back.
  std::size_t heldOut() const;
  // Messages the pool keeps room for, in use or not.
  std::size_t capacity() const;

 private:
  struct Slot;
  struct Shelf;
  std::shared_ptr<Shelf> m_shelf;
};

}  // namespace velmora::gateway
