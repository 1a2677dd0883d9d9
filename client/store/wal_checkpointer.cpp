// Copies the write-ahead log back into its file on a thread of its own. request sets a flag and
// wakes the thread, which first yields to urgent syncs for up to kYieldAtMost, then opens its
// connection on first use and runs a passive checkpoint. The destructor sets the stop flag, joins
// the thread and only then closes the connection. A connection that cannot be opened ends the
// thread and makes usable return false.
#define SQLITE_HAS_CODEC 1
#include "client/store/wal_checkpointer.h"

#include <pthread.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>

#include "client/store/urgent_syncs.h"
#include "platform/log.h"

namespace velmora::store {

namespace {
// How long a copy back holds off for a sync that an order is waiting for,
// and how often it looks for the end meanwhile.
constexpr std::chrono::milliseconds kYieldAtMost{1000};
// Short slices let a stop request end the wait within about one slice instead of a full
// kYieldAtMost.
constexpr std::chrono::milliseconds kHoldBackSlice{5};
}  // namespace

WalCheckpointer::WalCheckpointer(std::string name, Connect connect)
    : m_name(std::move(name)), m_connect(std::move(connect)) {
  m_thread = std::thread([this] { loop(); });
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  // Joining before closing keeps the thread from still using m_db when it is closed.
  if (m_thread.joinable()) m_thread.join();
  if (m_db) sqlite3_close_v2(m_db);
}

void WalCheckpointer::request() {
  {
    std::lock_guard lock(m_lock);
    m_requested = true;
  }
  m_wake.notify_one();
}

bool WalCheckpointer::usable() const {
  std::lock_guard lock(m_lock);
  return !m_failed;
}

void WalCheckpointer::loop() {
  ::pthread_setname_np(::pthread_self(), "wal-checkpoint");
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [&] { return m_requested || m_stopping; });
    if (m_stopping) return;
    // Cleared before the copy: a request during it sets the flag again and brings one more pass,
    // while many requests before the wake make a single copy.
    m_requested = false;
    const auto until = std::chrono::steady_clock::now() + kYieldAtMost;
    while (!m_stopping && std::chrono::steady_clock::now() < until) {
      lock.unlock();
      // Waits without m_lock so that request and the destructor are never held up meanwhile.
      const bool none = UrgentSyncs::process().waitUntilNone(kHoldBackSlice);
      lock.lock();
      if (none) break;
    }
    if (m_stopping) return;
    lock.unlock();
    // Opened here on first need and kept; after a failed open the thread returns and never
    // retries.
    if (!m_db) m_db = m_connect();
    int rc =
        m_db ? sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) : SQLITE_CANTOPEN;
    lock.lock();
    if (!m_db) {
      m_failed = true;
      platform::log::warn(m_name + ": cannot open a second connection to copy the log back");
      return;
    }
    // Busy, masked to its primary code so every extended form counts, is an expected outcome of a
    // passive copy and is not logged.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
      platform::log::warn(m_name + ": copying the log back failed (" + sqlite3_errstr(rc) + ")");
    }
  }
}

}  // namespace velmora::store
