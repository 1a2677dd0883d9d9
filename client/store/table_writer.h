#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::store {

class CDBBase;

// Saves handed over by the GUI thread and the copy workers, written on a
// thread of their own so that none of their disk syncs holds up a copy on
// its way out. What is posted for one table is written in the order posted;
// what gathered meanwhile goes into one transaction per table (each write
// in a savepoint of its own, so one refused write takes nothing else back).
//
// Any direct use of a table that has a writer first waits for the writes
// posted before it (CDBBase does that), so a reader never misses a row
// that was saved, and a synchronous write lands after them.
class TableWriter {
 public:
  // `gather`: how long the thread waits after the first write of a batch
  // for more to come; flush() and stop() cut it short. `yieldAtMost`: how
  // long a batch holds its commit back while a sync that an order waits for
  // is in flight (UrgentSyncs); a flush() or stop() ends the holding back.
  explicit TableWriter(std::chrono::milliseconds gather = std::chrono::milliseconds(0),
                       std::chrono::milliseconds yieldAtMost = std::chrono::seconds(1));
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // Runs `write` on the writer's thread with the table in a transaction; its
  // result false rolls back that one write. Once stopped, runs it here.
  void post(CDBBase& table, std::function<bool()> write);
  // Returns once everything posted before it is written (or failed).
  void flush();
  // Writes what is left, then ends the thread. Idempotent.
  void stop();
  bool onWriterThread() const { return std::this_thread::get_id() == m_threadId.load(); }

  // Writes that returned false or whose commit failed (each is logged).
  std::uint64_t failedWrites() const { return m_failed.load(); }

 private:
  struct Write {
    CDBBase* table;
    std::function<bool()> run;
  };
  void loop();
  void writeBatch(std::deque<Write>& batch);

  std::chrono::milliseconds m_gather;
  std::chrono::milliseconds m_yieldAtMost;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_drained;
  std::deque<Write> m_queue;
  std::uint64_t m_posted = 0;   // guarded by m_lock
  std::uint64_t m_written = 0;  // guarded by m_lock
  int m_hurry = 0;              // flushes waiting; guarded by m_lock
  bool m_stopping = false;
  bool m_stopped = false;
  std::atomic<std::thread::id> m_threadId{};
  std::atomic<std::uint64_t> m_failed{0};
  std::thread m_thread;
};

}  // namespace velmora::store
