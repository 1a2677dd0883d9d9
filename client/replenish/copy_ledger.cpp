/*
 * Keeps the copy ledger rows, per-strategy guards and shadow customers in memory behind one mutex,
 * loaded from the table by reload and written through it. Row writes (insert, update) try the
 * table first and then change memory whatever the result, returning whether the commit held. Guard
 * and shadow writes change memory only after the table accepts them. Claims reserve a fill's key
 * from dispatch until its first insert, and each row change is logged and passed to the listener.
 */
#include "client/replenish/copy_ledger.h"
#include "platform/log.h"

namespace velmora::replenish {

CopyKey keyOf(const store::CopyRecord& record) {
  return {record.customer, record.customerOid, record.fnum};
}

CopyLedger::CopyLedger(store::CDBCopyLedger* table) : m_table(table) {
  reload();
}

// The table is read before the lock is taken, and only the swap of the in-memory copies holds it.
// Claims are left as they are. With no durable table, the held rows, guards and shadow set are all
// emptied.
void CopyLedger::reload() {
  std::vector<store::CopyRecord> stored;
  std::vector<store::CopyGuardRow> guards;
  std::vector<std::string> shadow;
  if (durable()) {
    m_table->SelectAll(stored);
    m_table->SelectGuards(guards);
    m_table->SelectShadow(shadow);
  }
  std::lock_guard lock(m_lock);
  m_rows.clear();
  m_order.clear();
  m_guards.clear();
  for (auto& r : stored) {
    auto key = keyOf(r);
    m_order.push_back(key);
    m_rows.emplace(key, std::move(r));
  }
  for (const auto& g : guards) m_guards[g.strategy] = g;
  m_shadow = std::set<std::string>(shadow.begin(), shadow.end());
}

bool CopyLedger::durable() const {
  return m_table != nullptr && m_table->isOpen();
}

std::string CopyLedger::filePath() const {
  return m_table != nullptr ? m_table->path() : std::string("DL");
}

// Returns true only when the key has no row and is not already claimed, so of two racing callers
// for one fill exactly one gets true.
bool CopyLedger::claim(const CopyKey& key) {
  std::lock_guard lock(m_lock);
  if (m_rows.contains(key)) return false;
  return m_claimed.insert(key).second;
}

void CopyLedger::release(const CopyKey& key) {
  std::lock_guard lock(m_lock);
  m_claimed.erase(key);
}

bool CopyLedger::known(const CopyKey& key) const {
  std::lock_guard lock(m_lock);
  return m_rows.contains(key) || m_claimed.contains(key);
}

// A key that already has a row keeps its held row and its place in m_order. Its claim is dropped
// either way.
bool CopyLedger::insert(const store::CopyRecord& record) {
  bool committed = durable() && m_table->Insert(record);
  {
    std::lock_guard lock(m_lock);
    auto key = keyOf(record);
    m_claimed.erase(key);
    if (m_rows.emplace(key, record).second) m_order.push_back(key);
  }
  tell(record);
  return committed;
}

// Unlike insert, this overwrites the held row. A key seen for the first time is appended to the
// display order.
bool CopyLedger::update(const store::CopyRecord& record) {
  bool committed = durable() && m_table->Update(record);
  {
    std::lock_guard lock(m_lock);
    auto key = keyOf(record);
    if (m_rows.insert_or_assign(key, record).second) m_order.push_back(key);
  }
  tell(record);
  return committed;
}

std::optional<store::CopyRecord> CopyLedger::find(const CopyKey& key) const {
  std::lock_guard lock(m_lock);
  auto it = m_rows.find(key);
  if (it == m_rows.end()) return std::nullopt;
  return it->second;
}

std::vector<store::CopyRecord> CopyLedger::rows() const {
  std::lock_guard lock(m_lock);
  std::vector<store::CopyRecord> out;
  out.reserve(m_order.size());
  // at() needs every key in m_order to have a row. That holds because insert, update and reload
  // add or clear both together.
  for (const auto& key : m_order) out.push_back(m_rows.at(key));
  return out;
}

void CopyLedger::setListener(Listener listener) {
  std::lock_guard lock(m_lock);
  m_listener = std::move(listener);
}

void CopyLedger::tell(const store::CopyRecord& record) {
  platform::log::info("copy of " + record.customer + " order " + record.customerOid + " fill " + record.fnum + ": " +
                      record.state + " " + record.side + " " + record.quantity + " " + record.code + " ref " +
                      record.cid + (record.note.empty() ? "" : " (" + record.note + ")"));
  // The listener is copied under the lock and called outside it, so it may call back into the
  // ledger without deadlocking.
  Listener listener;
  {
    std::lock_guard lock(m_lock);
    listener = m_listener;
  }
  if (listener) listener(record);
}

std::optional<store::CopyGuardRow> CopyLedger::guardOf(int strategy) const {
  std::lock_guard lock(m_lock);
  auto it = m_guards.find(strategy);
  if (it == m_guards.end()) return std::nullopt;
  return it->second;
}

bool CopyLedger::saveGuard(const store::CopyGuardRow& row) {
  if (!durable() || !m_table->SaveGuard(row)) return false;
  std::lock_guard lock(m_lock);
  m_guards[row.strategy] = row;
  return true;
}

std::vector<store::CopyGuardRow> CopyLedger::guards() const {
  std::lock_guard lock(m_lock);
  std::vector<store::CopyGuardRow> out;
  for (const auto& [id, g] : m_guards) out.push_back(g);
  return out;
}

std::set<std::string> CopyLedger::shadowCustomers() const {
  std::lock_guard lock(m_lock);
  return m_shadow;
}

bool CopyLedger::saveShadow(const std::string& customer, bool on) {
  if (!durable() || !m_table->SaveShadow(customer, on)) return false;
  std::lock_guard lock(m_lock);
  if (on) {
    m_shadow.insert(customer);
  } else {
    m_shadow.erase(customer);
  }
  return true;
}

}  // namespace velmora::replenish
