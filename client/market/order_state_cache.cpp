/*
 * Keeps order-state entries in one vector behind a mutex, matched by order number on write and
 * searched linearly on read. upsert replaces or appends, then removes at most one final-state
 * entry once the cache has grown past kTrimAbove.
 */
#include "client/market/order_state_cache.h"

#include <algorithm>

#include "client/records/order_states.h"

namespace velmora::market {

void OrderStateCache::upsert(const OrderStateEntry& entry) {
  std::lock_guard lock(m_lock);
  const std::size_t before = m_entries.size();
  auto same = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const OrderStateEntry& e) { return e.orderNumber == entry.orderNumber; });
  if (same != m_entries.end()) {
    *same = entry;
  } else {
    m_entries.push_back(entry);
  }
  // The size is taken before the write, so an overwrite also trims. With no final entry present,
  // the vector keeps growing. For example, at 101 entries an append makes 102, and the trim brings
  // it back to 101.
  if (before > kTrimAbove) {
    auto firstFinal = std::find_if(m_entries.begin(), m_entries.end(),
                                   [](const OrderStateEntry& e) { return gateway::isFinalStateLabel(e.stateLabel); });
    if (firstFinal != m_entries.end()) m_entries.erase(firstFinal);
  }
}

std::optional<OrderStateEntry> OrderStateCache::findByRef(const std::string& clientRef) const {
  std::lock_guard lock(m_lock);
  for (const auto& e : m_entries) {
    // Client refs are not kept unique, so the first match in insertion order wins.
    if (e.clientRef == clientRef) return e;
  }
  return std::nullopt;
}

std::optional<OrderStateEntry> OrderStateCache::findById(const std::string& orderNumber) const {
  std::lock_guard lock(m_lock);
  for (const auto& e : m_entries) {
    if (e.orderNumber == orderNumber) return e;
  }
  return std::nullopt;
}

void OrderStateCache::clear() {
  std::lock_guard lock(m_lock);
  m_entries.clear();
}

std::vector<OrderStateEntry> OrderStateCache::entries() const {
  std::lock_guard lock(m_lock);
  return m_entries;
}

}  // namespace velmora::market
