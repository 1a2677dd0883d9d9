#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora::market {

// One cached order state, written by the order tables.
struct OrderStateEntry {
  std::string clientRef;
  std::string orderNumber;
  std::string stateLabel;  // "已成交", "已作废", "已取消" ...
  std::string value1;      // two values the writer supplies and readers copy back
  std::string value2;

  bool operator==(const OrderStateEntry&) const = default;
};

// The small cache of order states shared by the order tables and the copy
// engine. Any thread; every call holds the cache's own lock for its whole
// run and copies in or out.
class OrderStateCache {
 public:
  // Above this many entries, each upsert drops the oldest final entry.
  static constexpr std::size_t kTrimAbove = 100;

  // Overwrites the entry with the same order number, else appends. When
  // more than kTrimAbove entries were cached before the call, the first entry
  // in a final state ("已成交", "已作废", "已取消") is removed, at most one
  // per call.
  void upsert(const OrderStateEntry& entry);
  std::optional<OrderStateEntry> findByRef(const std::string& clientRef) const;
  std::optional<OrderStateEntry> findById(const std::string& orderNumber) const;
  void clear();
  std::vector<OrderStateEntry> entries() const;

 private:
  mutable std::mutex m_lock;
  std::vector<OrderStateEntry> m_entries;
};

}  // namespace velmora::market
