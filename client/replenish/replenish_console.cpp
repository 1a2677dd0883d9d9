/*
 * Keeps the operator's customer bindings, strategies and a bounded list of their orders, and turns
 * the server's order reports into rows for the view. init() loads the strategy and binding tables
 * and fills the view. onCustomerList() rebuilds the bindings from the server's bracketed list and
 * keeps each account's strategy. onCustomerOrder() merges or inserts a report, re-sorts the list
 * newest first and prunes finished rows; while running, it hands each fill to the copy engine
 * once. Strategy and binding edits are written at once, and close() stops the copy workers before
 * the final store.
 */
#include "client/replenish/replenish_console.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "client/desk/decimal_text.h"
#include "client/market/contract_store.h"
#include "client/store/order_databases.h"

namespace velmora::replenish {

namespace {

// Finished means the console's texts for Filled, Inactive and Cancelled; only these rows are saved
// to the database, and only these may be pruned from the list.
bool isFinished(const std::string& status) {
  return status == "已成交" || status == "已作废" || status == "已取消";
}

// Empty text in a report means the field was not sent, so the merged row keeps its old value.
void takeIfSet(std::string& field, const std::string& value) {
  if (!value.empty()) field = value;
}

// An order is identified by client, oid and cid together; the same three, concatenated, form the
// dispatch key.
bool sameOrder(const store::UserOrderRow& a, const store::UserOrderRow& b) {
  return a.clientName == b.clientName && a.oid == b.oid && a.cid == b.cid;
}

}  // namespace

// Unknown words pass through unchanged; PendingCancel already maps to the cancelled text, so such
// a row counts as finished.
std::string consoleStatusText(const std::string& status) {
  if (status == "Received") return "已接收";
  if (status == "PreSubmitted" || status == "Submitted" || status == "PendingSubmit") return "已提交";
  if (status == "Filled") return "已成交";
  if (status == "Inactive") return "已作废";
  if (status == "Cancelled" || status == "PendingCancel") return "已取消";
  return status;
}

std::string consoleOrderTypeText(const std::string& type) {
  if (type == "MKT") return "市价";
  if (type == "LMT") return "限价";
  if (type == "STP") return "条件止损价";
  return type;
}

std::string consoleSideText(const std::string& side) {
  if (side == "BUY") return "买";
  if (side == "SELL") return "卖";
  return side;
}

// Example: "12:30:45" becomes "123045" and then 123045. Parsing stops at the first non-digit and
// leaves 0 when no digit leads, so such a time sorts as the oldest.
std::int64_t orderTimeKey(const std::string& ot) {
  std::string digits;
  for (char c : ot) {
    if (c != ' ' && c != ':' && c != '-') digits += c;
  }
  // Read as far as it is a number, as the classic text-to-integer calls do.
  std::int64_t value = 0;
  const char* first = digits.data();
  // std::from_chars rejects a leading plus sign, so it is stepped over here.
  if (!digits.empty() && digits[0] == '+') ++first;
  std::from_chars(first, digits.data() + digits.size(), value);
  return value;
}

ConsoleOrderLine consoleOrderLine(const store::UserOrderRow& row, int decimals) {
  ConsoleOrderLine line;
  auto& c = line.cells;
  c[0] = row.ot;
  c[1] = row.clientName;
  c[2] = row.cn;
  c[3] = row.ty;
  c[4] = row.an;
  c[5] = desk::formatDecimal(row.op, decimals);
  c[6] = row.qy;
  c[7] = row.fnum;
  c[8] = row.st;
  // The margin shows "---" when absent and always uses two decimals, whatever the contract
  // precision.
  c[9] = row.mg.empty() ? "---" : desk::formatDecimal(row.mg, 2);
  // The average fill price is ps divided by the filled count, and it shows "---" when fnum is zero
  // or does not read as a number. Example: ps "300" and fnum "3" print "100.000000", which
  // formatDecimal then renders with `decimals`.
  double filled = std::atof(row.fnum.c_str());
  if (filled == 0) {
    c[10] = "---";
  } else {
    char average[64];
    std::snprintf(average, sizeof average, "%f", std::atof(row.ps.c_str()) / filled);
    c[10] = desk::formatDecimal(average, decimals);
  }
  c[11] = row.oid;
  c[12] = row.cid;
  // Colours key on the console's Chinese texts, so the row must already be mapped through
  // consoleSideText and consoleStatusText.
  if (row.an == "买") line.sideColour = CellColour::Red;
  if (row.an == "卖") line.sideColour = CellColour::Green;
  if (row.st == "已成交" || row.st == "已作废") line.statusColour = CellColour::Red;
  if (row.st == "已提交") line.statusColour = CellColour::Green;
  return line;
}

ReplenishConsole::ReplenishConsole(Deps deps)
    : m_view(deps.view),
      m_databases(deps.databases),
      m_contracts(deps.contracts),
      m_copies(deps.copies),
      m_requestCustomerList(std::move(deps.requestCustomerList)),
      m_now(std::move(deps.now)) {}

ReplenishConsole::~ReplenishConsole() {
  close();
}

std::int64_t ReplenishConsole::now() const {
  return m_now ? m_now() : static_cast<std::int64_t>(std::time(nullptr));
}

int ReplenishConsole::decimalsFor(const std::string& code) const {
  // Without a contract store, every price uses two decimals.
  return m_contracts ? m_contracts->marketRulesForCode(code).precision : 2;
}

void ReplenishConsole::init() {
  if (m_databases && m_databases->isOpen()) {
    // Both vectors are filled straight from the tables; with no open databases they stay empty and
    // the console works in memory.
    if (auto* table = m_databases->strategies()) table->SelectAll(m_strategies, "", true, -1, 0);
    if (auto* table = m_databases->users()) table->SelectAll(m_bindings, "", true, -1, 0);
  }
  fillChoices();
  m_view.showCustomers(m_bindings, false);
  m_view.showRunning(m_running);
}

void ReplenishConsole::fillChoices() {
  // Index 0 is always the no-strategy entry with id -1, so each choice index is one ahead of its
  // position in m_strategies.
  m_choices.assign(1, StrategyChoice{-1, kNoStrategyName});
  for (const auto& s : m_strategies) m_choices.push_back({s.id, s.name});
  m_view.showStrategyChoices(m_choices);
}

void ReplenishConsole::refreshBindingNames() {
  for (auto& binding : m_bindings) {
    // Ids are kept as decimal text in the binding. A binding whose strategy no longer exists falls
    // back to no strategy, for example after the editor removed it.
    if (binding.strategyId == kNoStrategyId) continue;
    auto found = std::find_if(m_strategies.begin(), m_strategies.end(),
                              [&](const auto& s) { return std::to_string(s.id) == binding.strategyId; });
    if (found != m_strategies.end()) {
      binding.strategyName = found->name;
    } else {
      binding.strategyId = kNoStrategyId;
      binding.strategyName = kNoStrategyName;
    }
  }
}

void ReplenishConsole::onCustomerList(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> items;
  std::size_t at = 0;
  // Items look like "[account#nickname#...]". The account is the text before the first '#' and the
  // nickname runs to the next '#' or to ']'. An item without '#' gets an empty nickname, and an
  // unclosed '[' ends parsing.
  while ((at = text.find('[', at)) != std::string::npos) {
    std::size_t end = text.find(']', at + 1);
    if (end == std::string::npos) break;
    std::string item = text.substr(at + 1, end - at - 1);
    std::size_t hash = item.find('#');
    std::string account = item.substr(0, hash);
    std::string nickname;
    if (hash != std::string::npos) {
      std::size_t next = item.find('#', hash + 1);
      nickname = item.substr(hash + 1, next == std::string::npos ? std::string::npos : next - hash - 1);
    }
    items.emplace_back(std::move(account), std::move(nickname));
    at = end + 1;
  }
  // An empty or unparsable list leaves the current bindings untouched instead of clearing them.
  if (items.empty()) return;
  std::vector<store::CustomerBinding> bindings;
  // The new list follows the server's order. Known accounts keep their strategy, new ones start
  // with none, and accounts the server no longer sends are dropped.
  for (const auto& item : items) {
    const std::string& account = item.first;
    auto old = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const auto& b) { return b.userId == account; });
    if (old != m_bindings.end()) {
      bindings.push_back({account, item.second, old->strategyId, old->strategyName});
    } else {
      bindings.push_back({account, item.second, kNoStrategyId, kNoStrategyName});
    }
  }
  m_bindings = std::move(bindings);
  saveBindings();
  m_view.showCustomers(m_bindings, false);
}

bool ReplenishConsole::refreshCustomers() {
  if (m_requestCustomerList && m_requestCustomerList()) return true;
  m_view.showMessage(kQueryDisconnectedText);
  return false;
}

bool ReplenishConsole::applyStrategy(std::optional<std::size_t> choice, const std::vector<std::size_t>& ticked) {
  if (m_running) return false;
  // Edits are refused while running; a missing or out-of-range choice fails without a message.
  if (!choice || *choice >= m_choices.size()) return false;
  const auto& picked = m_choices[*choice];
  bool any = false;
  for (std::size_t row : ticked) {
    if (row >= m_bindings.size()) continue;
    // The first choice writes "-1", the same text as kNoStrategyId, which unbinds the ticked rows.
    m_bindings[row].strategyId = std::to_string(picked.id);
    m_bindings[row].strategyName = picked.name;
    any = true;
  }
  if (!any) {
    m_view.showMessage(kSelectCustomerText);
    return false;
  }
  refreshBindingNames();
  saveBindings();
  m_view.showCustomers(m_bindings, true);
  return true;
}

bool ReplenishConsole::manageStrategies() {
  if (m_running) return false;
  auto edited = m_view.editStrategies(m_strategies);
  if (!edited) return false;
  return takeStrategies(std::move(*edited));
}

bool ReplenishConsole::takeStrategies(std::vector<store::StrategyRow> strategies) {
  if (m_running) return false;
  // The list is replaced as a whole, then the choices and binding names are rebuilt before both
  // tables are written, so a removed strategy also unbinds its customers in storage.
  m_strategies = std::move(strategies);
  fillChoices();
  refreshBindingNames();
  saveStrategies();
  saveBindings();
  m_view.showCustomers(m_bindings, true);
  return true;
}

// Each edit is stored when it is made, in one transaction: a crash or a
// kill right after it keeps it.
void ReplenishConsole::saveBindings() {
  // ReplaceAll is given the whole vector, so every call rewrites the table from memory.
  if (m_databases && m_databases->isOpen() && m_databases->users()) m_databases->users()->ReplaceAll(m_bindings);
}

void ReplenishConsole::saveStrategies() {
  if (m_databases && m_databases->isOpen() && m_databases->strategies()) {
    m_databases->strategies()->ReplaceAll(m_strategies);
  }
}

void ReplenishConsole::toggleRunning() {
  if (m_running) {
    stop();
  } else {
    start();
  }
}

bool ReplenishConsole::start() {
  if (m_running) return true;
  // The copy engine decides; without one, starting is always allowed.
  if (auto refusal = startRefusal()) {
    m_view.showMessage(*refusal);
    return false;
  }
  m_running = true;
  m_view.showRunning(true);
  return true;
}

std::optional<std::string> ReplenishConsole::startRefusal() const {
  if (m_copies == nullptr) return std::nullopt;
  return m_copies->startRefusal();
}

void ReplenishConsole::stop() {
  if (!m_running) return;
  if (m_contracts) m_contracts->clearOrderStates();
  m_running = false;
  m_view.showRunning(false);
}

void ReplenishConsole::onCustomerOrder(const store::UserOrderRow& report) {
  store::UserOrderRow mapped = report;
  // Reports are mapped to console texts before matching and merging, so the listed rows hold
  // console texts.
  if (!mapped.st.empty()) mapped.st = consoleStatusText(mapped.st);
  if (!mapped.ty.empty()) mapped.ty = consoleOrderTypeText(mapped.ty);
  if (!mapped.an.empty()) mapped.an = consoleSideText(mapped.an);

  auto found = std::find_if(m_orders.begin(), m_orders.end(), [&](const auto& r) { return sameOrder(r, mapped); });
  std::size_t index = 0;
  store::UserOrderRow row;
  if (found != m_orders.end()) {
    takeIfSet(found->cid, mapped.cid);
    takeIfSet(found->fnum, mapped.fnum);
    takeIfSet(found->mg, mapped.mg);
    takeIfSet(found->ps, mapped.ps);
    takeIfSet(found->st, mapped.st);
    takeIfSet(found->ty, mapped.ty);
    takeIfSet(found->an, mapped.an);
    takeIfSet(found->ot, mapped.ot);
    takeIfSet(found->qy, mapped.qy);
    takeIfSet(found->op, mapped.op);
    index = static_cast<std::size_t>(found - m_orders.begin());
    row = *found;
  } else {
    // Unknown orders are listed only while running, and only with a contract code and an order
    // time; updates to orders already listed still merge after stopping.
    if (!m_running || mapped.cn.empty() || mapped.ot.empty()) return;
    m_orders.push_back(mapped);
    // Newest comes first, and stable_sort keeps arrival order among equal time keys.
    std::stable_sort(m_orders.begin(), m_orders.end(),
                     [](const auto& a, const auto& b) { return orderTimeKey(a.ot) > orderTimeKey(b.ot); });
    pruneOrders();
    // A finished report older than every listed row is pruned at once; it
    // is still copied and saved, it just is not listed.
    auto placed = std::find_if(m_orders.begin(), m_orders.end(), [&](const auto& r) { return sameOrder(r, mapped); });
    // When the new row was pruned at once, placed is the end and index equals the list size.
    index = static_cast<std::size_t>(placed - m_orders.begin());
    row = mapped;
  }
  // A copy of the row: the copy engine and the database must not see the
  // list change under them.
  dispatchIfFilled(row);
  m_view.showOrders(orderLines(), index);
  // Every finished report is saved, so a later finished report for the same order saves it again.
  if (isFinished(row.st) && m_databases) m_databases->saveOrder(row);
}

void ReplenishConsole::pruneOrders() {
  // Finished rows go first, oldest first; working orders stay whatever the count.
  for (std::size_t i = m_orders.size(); i > 0 && m_orders.size() > kOrderListLimit; --i) {
    if (isFinished(m_orders[i - 1].st)) m_orders.erase(m_orders.begin() + static_cast<std::ptrdiff_t>(i - 1));
  }
}

void ReplenishConsole::dispatchIfFilled(const store::UserOrderRow& row) {
  // Only the Filled text dispatches, and only while running.
  if (row.st != "已成交" || !m_running) return;
  std::string key = row.clientName + row.oid + row.cid;
  // The remembered key and time stop a repeated Filled report from being copied again until
  // expireDispatchedFills forgets it.
  if (m_dispatched.contains(key)) return;
  m_dispatched.emplace(key, now());
  if (m_copies) m_copies->dispatch(row, m_bindings, m_strategies);
}

void ReplenishConsole::expireDispatchedFills() {
  // Example: at now 100000 the limit is 64000, so fills remembered before second 64000 are dropped
  // and one remembered at exactly 64000 stays.
  std::int64_t limit = now() - kDispatchMemorySeconds;
  std::erase_if(m_dispatched, [limit](const auto& entry) { return entry.second < limit; });
}

std::vector<ConsoleOrderLine> ReplenishConsole::orderLines() const {
  std::vector<ConsoleOrderLine> lines;
  lines.reserve(m_orders.size());
  for (const auto& row : m_orders) lines.push_back(consoleOrderLine(row, decimalsFor(row.cn)));
  return lines;
}

void ReplenishConsole::close() {
  if (m_closed) return;
  m_closed = true;
  // The workers stop before the tables are written; with no open databases, nothing more is
  // stored.
  if (m_copies) m_copies->stopWorkers();
  if (!m_databases || !m_databases->isOpen()) return;
  saveBindings();
  saveStrategies();
  if (auto* table = m_databases->orders()) table->InsertAll(m_orders);
}

}  // namespace velmora::replenish
