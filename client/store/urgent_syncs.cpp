/*
 * Counts urgent syncs in flight for the whole process under one mutex: Scope brackets each sync
 * with begin and end, and the last end wakes writers in waitUntilNone, which waits until none
 * remain or its time runs out.
 */
#include "client/store/urgent_syncs.h"

namespace velmora::store {

UrgentSyncs& UrgentSyncs::process() {
  static UrgentSyncs syncs;
  return syncs;
}

void UrgentSyncs::begin() {
  std::lock_guard lock(m_lock);
  ++m_inFlight;
}

void UrgentSyncs::end() {
  std::lock_guard lock(m_lock);
  if (--m_inFlight == 0) m_none.notify_all();
}

bool UrgentSyncs::waitUntilNone(std::chrono::milliseconds atMost) {
  std::unique_lock lock(m_lock);
  ++m_holdingBack;
  bool none = m_none.wait_for(lock, atMost, [&] { return m_inFlight == 0; });
  --m_holdingBack;
  return none;
}

int UrgentSyncs::holdingBack() const {
  std::lock_guard lock(m_lock);
  return m_holdingBack;
}

int UrgentSyncs::inFlight() const {
  std::lock_guard lock(m_lock);
  return m_inFlight;
}

}  // namespace velmora::store
