#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmora::store {

// The syncs that an order waits for before it goes out (the copy ledger's
// planned rows). Every sync of the process shares one disk, and a sync that
// starts while another is under way waits for it: background writers (the
// order saves, the log copied back into its file) hold their own commit
// back while one of these is in flight, for at most a bound of their own.
class UrgentSyncs {
 public:
  static UrgentSyncs& process();

  // Marks one urgent sync in flight for its lifetime.
  class Scope {
   public:
    explicit Scope(UrgentSyncs& syncs) : m_syncs(syncs) { m_syncs.begin(); }
    ~Scope() { m_syncs.end(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    UrgentSyncs& m_syncs;
  };

  // Returns once none is in flight, or after `atMost`. True when none was.
  bool waitUntilNone(std::chrono::milliseconds atMost);
  int inFlight() const;
  // Callers of waitUntilNone still waiting.
  int holdingBack() const;

 private:
  void begin();
  void end();

  mutable std::mutex m_lock;
  std::condition_variable m_none;
  int m_inFlight = 0;     // guarded by m_lock
  int m_holdingBack = 0;  // guarded by m_lock
};

}  // namespace velmora::store
