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
// Sizes count in units: one per message and one per tick. The copies not
// yet given back hold at most `bound` units: past that copy() refuses, and
// the reader waits for the GUI thread instead of running ahead of it. The
// room kept for later copies stays near twice the bound. Any thread; the
// pool may go before its copies.
class QuoteBatchPool {
 public:
  static constexpr std::size_t kUnitBound = 4096;

  explicit QuoteBatchPool(std::size_t bound = kUnitBound);
  QuoteBatchPool(const QuoteBatchPool&) = delete;
  QuoteBatchPool& operator=(const QuoteBatchPool&) = delete;

  // A copy of the batch that stays still until its holders let it go, or
  // null when it would take the units held out past the bound (a batch
  // larger than the bound is never copied).
  std::shared_ptr<const market::QuoteBatch> copy(const market::QuoteBatch& batch);

  // Units in copies not yet given back.
  std::size_t heldOut() const;
  // Units the pool keeps room for, lent out or not.
  std::size_t capacity() const;

 private:
  struct Slot;
  struct Shelf;
  std::shared_ptr<Shelf> m_shelf;
};

}  // namespace velmora::gateway
