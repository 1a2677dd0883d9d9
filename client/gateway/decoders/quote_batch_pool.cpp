#include "client/gateway/decoders/quote_batch_pool.h"

namespace velmora::gateway {

struct QuoteBatchPool::Slot {
  // Grows, never shrinks: the messages past `used` keep their room too.
  std::vector<market::QuoteMessage> messages;
  std::vector<const market::QuoteMessage*> order;
  market::QuoteBatch batch;
};

struct QuoteBatchPool::Shelf {
  explicit Shelf(std::size_t b) : bound(b) {}

  const std::size_t bound;
  mutable std::mutex mutex;
  std::vector<std::unique_ptr<Slot>> free;
  std::size_t heldOut = 0;
  std::size_t capacity = 0;  // messages over all slots, lent or free

  void giveBack(Slot* slot) {
    std::unique_ptr<Slot> owned(slot);
    std::lock_guard lock(mutex);
    heldOut -= slot->batch.size();
    // Room beyond twice the bound (slots grown by batches of all sizes)
    // goes rather than back on the shelf.
    if (capacity > 2 * bound) {
      capacity -= slot->messages.size();
      return;
    }
    free.push_back(std::move(owned));
  }
};

QuoteBatchPool::QuoteBatchPool(std::size_t bound) : m_shelf(std::make_shared<Shelf>(bound)) {}

std::shared_ptr<const market::QuoteBatch> QuoteBatchPool::copy(const market::QuoteBatch& batch) {
  const std::size_t n = batch.size();
  std::unique_ptr<Slot> slot;
  {
    std::lock_guard lock(m_shelf->mutex);
    if (m_shelf->heldOut + n > m_shelf->bound) return nullptr;
    m_shelf->heldOut += n;
    // The roomiest slot, so that the pool grows only when a batch needs it.
    auto best = m_shelf->free.end();
    for (auto it = m_shelf->free.begin(); it != m_shelf->free.end(); ++it) {
      if (best == m_shelf->free.end() || (*it)->messages.size() > (*best)->messages.size()) best = it;
    }
    if (best != m_shelf->free.end()) {
      slot = std::move(*best);
      *best = std::move(m_shelf->free.back());
      m_shelf->free.pop_back();
    }
    const std::size_t had = slot ? slot->messages.size() : 0;
    if (n > had) m_shelf->capacity += n - had;
  }
  if (!slot) slot = std::make_unique<Slot>();
  // Copy-assignment reuses each text's and tick buffer's room.
  if (slot->messages.size() < n) slot->messages.resize(n);
  slot->order.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    slot->messages[i] = batch[i];
    slot->order[i] = &slot->messages[i];
  }
  slot->batch = market::QuoteBatch(slot->order);
  Slot* lent = slot.release();
  std::shared_ptr<Slot> held(lent, [shelf = m_shelf](Slot* s) { shelf->giveBack(s); });
  return {held, &held->batch};
}

std::size_t QuoteBatchPool::heldOut() const {
  std::lock_guard lock(m_shelf->mutex);
  return m_shelf->heldOut;
}

std::size_t QuoteBatchPool::capacity() const {
  std::lock_guard lock(m_shelf->mutex);
  return m_shelf->capacity;
}

}  // namespace velmora::gateway
