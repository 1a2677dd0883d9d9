#include "client/store/table_writer.h"

#include <pthread.h>

#include <algorithm>
#include <vector>

#include "client/store/db_base.h"
#include "client/store/urgent_syncs.h"
#include "platform/log.h"

namespace velmora::store {

namespace {
// How often a batch held back looks for a flush() or stop() asked for.
constexpr std::chrono::milliseconds kHoldBackSlice{5};
}  // namespace

TableWriter::TableWriter(std::chrono::milliseconds gather, std::chrono::milliseconds yieldAtMost)
    : m_gather(gather), m_yieldAtMost(yieldAtMost) {
  m_thread = std::thread([this] { loop(); });
}

TableWriter::~TableWriter() {
  stop();
}

void TableWriter::post(CDBBase& table, std::function<bool()> write) {
  {
    std::lock_guard lock(m_lock);
    if (!m_stopping) {
      m_queue.push_back({&table, std::move(write)});
      ++m_posted;
      m_wake.notify_one();
      return;
    }
  }
  // Stopping or stopped: written here, after what is still queued.
  if (!table.inTransaction(write)) ++m_failed;
}

void TableWriter::flush() {
  if (onWriterThread()) return;
  std::unique_lock lock(m_lock);
  const auto target = m_posted;
  if (m_written >= target) return;
  ++m_hurry;
  m_wake.notify_one();
  m_drained.wait(lock, [&] { return m_written >= target || m_stopped; });
  --m_hurry;
}

void TableWriter::stop() {
  {
    std::lock_guard lock(m_lock);
    if (m_stopping) return;
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  {
    std::lock_guard lock(m_lock);
    m_stopped = true;
  }
  m_drained.notify_all();
}

void TableWriter::loop() {
  m_threadId = std::this_thread::get_id();
  ::pthread_setname_np(::pthread_self(), "table-writer");
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
    if (m_queue.empty()) break;  // stopping, nothing left
    if (m_gather.count() > 0 && !m_stopping && m_hurry == 0) {
      m_wake.wait_for(lock, m_gather, [&] { return m_stopping || m_hurry > 0; });
    }
    // Held back while a copy's row syncs: a sync started now would make
    // the next copy wait for it too. A flush() or stop() ends it.
    const auto until = std::chrono::steady_clock::now() + m_yieldAtMost;
    while (m_hurry == 0 && !m_stopping && std::chrono::steady_clock::now() < until) {
      lock.unlock();
      const bool none = UrgentSyncs::process().waitUntilNone(kHoldBackSlice);
      lock.lock();
      if (none) break;
    }
    std::deque<Write> batch;
    batch.swap(m_queue);
    lock.unlock();
    writeBatch(batch);
    lock.lock();
    m_written += batch.size();
    m_drained.notify_all();
  }
}

void TableWriter::writeBatch(std::deque<Write>& batch) {
  std::vector<CDBBase*> tables;
  for (const auto& w : batch) {
    if (std::find(tables.begin(), tables.end(), w.table) == tables.end()) tables.push_back(w.table);
  }
  for (CDBBase* table : tables) {
    std::uint64_t refused = 0;
    auto writeAll = [&] {
      refused = 0;
      for (auto& w : batch) {
        if (w.table == table && !table->inTransaction(w.run)) ++refused;
      }
      return true;
    };
    if (!table->inTransaction(writeAll)) {
      // The commit failed (busy, disk full): each write on its own, so that
      // one that can go in is not lost with the others.
      refused = 0;
      for (auto& w : batch) {
        if (w.table != table) continue;
        if (!table->inTransaction(w.run)) ++refused;
      }
    }
    if (refused > 0) {
      m_failed += refused;
      platform::log::warn("order database " + table->path() + ": " + std::to_string(refused) + " saves failed");
    }
  }
}

}  // namespace velmora::store
