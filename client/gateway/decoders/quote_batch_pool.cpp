#include "client/gateway/decoders/quote_batch_pool.h"

#include <algorithm>

namespace velmora::gateway {

namespace {

// What a batch weighs against the bound: its messages and their ticks.
std::size_t unitsOf(const market::QuoteBatch& batch) {
  std::size_t units = batch.size();
  for (const market::QuoteMessage* m : batch.messages()) units += m->ticks.size();
  return units;
}

}  // namespace

struct QuoteBatchPool::Slot {
  // Grow, never shrink: messages past the batch's end keep their room too.
  std::vector<market::QuoteMessage> messages;
  std::vector<std::size_t> tickRoom;  // the most ticks each message has held
  std::vector<const market::QuoteMessage*> order;
  market::QuoteBatch batch;
  std::size_t units = 0;  // of the batch lent out
  std::size_t room = 0;   // messages plus tickRoom, in units

  // Copies the batch in; returns how much the slot's room grew.
  std::size_t fill(const market::QuoteBatch& from) {
    const std::size_t n = from.size();
    const std::size_t roomBefore = room;
    if (messages.size() < n) {
      room += n - messages.size();
      messages.resize(n);
      tickRoom.resize(n, 0);
    }
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      // Copy-assignment reuses each text's and tick buffer's room.
      messages[i] = from[i];
      order[i] = &messages[i];
      const std::size_t ticks = from[i].ticks.size();
      if (ticks > tickRoom[i]) {
        room += ticks - tickRoom[i];
        tickRoom[i] = ticks;
      }
    }
    batch = market::QuoteBatch(order);
    return room - roomBefore;
  }
};

struct QuoteBatchPool::Shelf {
  explicit Shelf(std::size_t b) : bound(b) {}

  const std::size_t bound;
  mutable std::mutex mutex;
  std::vector<std::unique_ptr<Slot>> free;
  std::size_t heldOut = 0;
  std::size_t capacity = 0;  // the room of all slots, lent or free

  void giveBack(Slot* slot) {
    std::unique_ptr<Slot> owned(slot);
    std::lock_guard lock(mutex);
    heldOut -= slot->units;
    // Room beyond twice the bound (slots grown by batches of all sizes)
    // goes rather than back on the shelf.
    if (capacity > 2 * bound) {
      capacity -= slot->room;
      return;
    }
    free.push_back(std::move(owned));
  }
};

QuoteBatchPool::QuoteBatchPool(std::size_t bound) : m_shelf(std::make_shared<Shelf>(bound)) {}

std::shared_ptr<const market::QuoteBatch> QuoteBatchPool::copy(const market::QuoteBatch& batch) {
  const std::size_t units = unitsOf(batch);
  std::unique_ptr<Slot> slot;
  {
    std::lock_guard lock(m_shelf->mutex);
    if (m_shelf->heldOut + units > m_shelf->bound) return nullptr;
    m_shelf->heldOut += units;
    // The roomiest slot, so that the pool grows only when a batch needs it.
    auto& free = m_shelf->free;
    auto best =
        std::max_element(free.begin(), free.end(), [](const auto& a, const auto& b) { return a->room < b->room; });
    if (best != free.end()) {
      slot = std::move(*best);
      *best = std::move(free.back());
      free.pop_back();
    }
  }
  if (!slot) slot = std::make_unique<Slot>();
  slot->units = units;
  if (const std::size_t grown = slot->fill(batch); grown > 0) {
    std::lock_guard lock(m_shelf->mutex);
    m_shelf->capacity += grown;
  }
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
