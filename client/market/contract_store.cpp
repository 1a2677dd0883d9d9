/*
 * Holds each board as two parallel vectors, packed quote rows and contract details, plus per-board
 * indexes from code and name to row. A merge overwrites or appends contracts, re-sorts the board
 * by descending weight and rebuilds its indexes. It also bumps the layout counter so callers can
 * tell that row positions are stale. Merging an ordinary board also refreshes the watchlist copies
 * of its codes. Quote updates rewrite packed quotes in place and keep the layout. Each board
 * operation takes the board lock once and calls the Locked helpers, which must not lock again.
 */
#include "client/market/contract_store.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace velmora::market {

// Pushes onto both vectors together so rows[i] and details[i] stay one contract; the caller
// indexes the new row or re-sorts afterwards.
void ContractStore::StoredBoard::append(const Contract& c) {
  rows.emplace_back(c.code, c.quote);
  details.push_back(ContractDetails{c.code, c.name, c.sortWeight, c.extra});
}

// Called here only for a row found by this code, so the row keeps its place and its code-index
// entry while the quote and details are overwritten.
void ContractStore::StoredBoard::replace(std::size_t row, const Contract& c) {
  rows[row].setCode(c.code);
  rows[row].quote.assign(c.quote);
  details[row] = ContractDetails{c.code, c.name, c.sortWeight, c.extra};
}

// Later rows shift down one, so both indexes are stale until sortAndIndex() rebuilds them.
void ContractStore::StoredBoard::erase(std::size_t row) {
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
  details.erase(details.begin() + static_cast<std::ptrdiff_t>(row));
}

Contract ContractStore::StoredBoard::unpack(std::size_t row) const {
  const ContractDetails& d = details[row];
  return Contract{d.code, d.name, d.sortWeight, d.extra, rows[row].quote.unpack()};
}

// Orders rows by descending weight through a stable sort of row numbers, so equal weights keep
// their current order: weights 1, 3, 1 give the order 1, 0, 2. A board already in order skips the
// moves but is still reindexed.
void ContractStore::StoredBoard::sortAndIndex() {
  auto heavierFirst = [](const ContractDetails& a, const ContractDetails& b) { return a.sortWeight > b.sortWeight; };
  if (!std::is_sorted(details.begin(), details.end(), heavierFirst)) {
    // The stable order of the rows by weight, then both parts moved into it.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return heavierFirst(details[a], details[b]); });
    std::vector<QuoteRow> sortedRows;
    std::vector<ContractDetails> sortedDetails;
    sortedRows.reserve(rows.size());
    sortedDetails.reserve(details.size());
    for (std::size_t i : order) {
      sortedRows.push_back(std::move(rows[i]));
      sortedDetails.push_back(std::move(details[i]));
    }
    rows = std::move(sortedRows);
    details = std::move(sortedDetails);
  }
  // Both indexes are rebuilt from scratch because rows may have moved or been erased; for a
  // repeated code or name the earliest row wins.
  rowByCode.clear();
  rowByName.clear();
  rowByCode.reserve(rows.size());
  rowByName.reserve(rows.size());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    indexRow(row);
    rowByName.emplace(details[row].name, row);
  }
}

Board ContractStore::StoredBoard::unpack() const {
  Board board{name, map, {}};
  board.contracts.reserve(rows.size());
  for (std::size_t row = 0; row < rows.size(); ++row) board.contracts.push_back(unpack(row));
  return board;
}

ContractStore::StoredBoard* ContractStore::findBoard(std::string_view name) {
  for (auto& b : m_boards) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

const ContractStore::StoredBoard* ContractStore::findBoard(std::string_view name) const {
  for (const auto& b : m_boards) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

// Scans boards in rank order, so a code held by several boards resolves to the first of them.
ContractStore::FoundContract ContractStore::findContractLocked(const std::string& code) const {
  for (const auto& b : m_boards) {
    const std::uint32_t row = b.rowOf(code);
    if (row != CodeIndex::kNone) return FoundContract{&b, row};
  }
  return {};
}

// Searches board maps, not rows, so the info can come from a different board than
// findContractLocked() returns.
const MarketInfo* ContractStore::findMarketInfoLocked(const std::string& code) const {
  for (const auto& b : m_boards) {
    auto it = b.map.find(code);
    if (it != b.map.end()) return &it->second;
  }
  return nullptr;
}

void ContractStore::mergeIntoLocked(const Board& incoming) {
  StoredBoard* target = findBoard(incoming.name);
  if (target == nullptr) {
    // A new board takes its rank from its name and is filled in incoming order, then sorted and
    // indexed before joining m_boards.
    StoredBoard added{incoming.name, incoming.map, {}, {}, boardRank(incoming.name), {}, {}};
    added.rows.reserve(incoming.contracts.size());
    added.details.reserve(incoming.contracts.size());
    for (const Contract& c : incoming.contracts) added.append(c);
    added.sortAndIndex();
    m_boards.push_back(std::move(added));
    // The insert and re-sort can move every board, so the watchlist index is searched again;
    // SIZE_MAX stays when no board is named 我的板块.
    std::stable_sort(m_boards.begin(), m_boards.end(),
                     [](const StoredBoard& a, const StoredBoard& b) { return a.rank < b.rank; });
    m_watchBoard = SIZE_MAX;
    for (std::size_t i = 0; i < m_boards.size(); ++i) {
      if (m_boards[i].name == kWatchlistBoard) m_watchBoard = i;
    }
    return;
  }
  for (const auto& [code, info] : incoming.map) target->map[code] = info;
  // A new code is indexed at once, so a later contract with the same code in the same incoming
  // board replaces that row instead of appending a second one.
  for (const Contract& c : incoming.contracts) {
    const std::uint32_t row = target->rowOf(c.code);
    if (row != CodeIndex::kNone) {
      target->replace(row, c);
    } else {
      target->append(c);
      target->indexRow(target->rows.size() - 1);
    }
  }
  target->sortAndIndex();
}

void ContractStore::mergeLocked(const Board& incoming) {
  // Bumped before any change so that BoardRow results taken under the old layout read as stale.
  ++m_layout;
  mergeIntoLocked(incoming);
  // Only ordinary boards refresh watchlist copies, and only when a code list is loaded and a 我的板块
  // board exists to merge into.
  if (incoming.name == kWatchlistBoard || m_watchlistCodes.empty() || findBoard(kWatchlistBoard) == nullptr) return;

  // The watchlist copies of the incoming contracts, weighted by file position.
  std::unordered_map<std::string_view, std::vector<std::size_t>> incomingByCode;
  // The keys view codes inside incoming, which outlives this map; each code lists every position
  // it occupies.
  for (std::size_t i = 0; i < incoming.contracts.size(); ++i) incomingByCode[incoming.contracts[i].code].push_back(i);
  Board watch;
  watch.name = kWatchlistBoard;
  for (std::size_t j = 0; j < m_watchlistCodes.size(); ++j) {
    const std::string& code = m_watchlistCodes[j];
    auto hits = incomingByCode.find(code);
    if (hits == incomingByCode.end()) continue;
    auto info = incoming.map.find(code);
    for (std::size_t i : hits->second) {
      watch.map[code] = info != incoming.map.end() ? info->second : MarketInfo{};
      Contract copy = incoming.contracts[i];
      // The weight is minus the code's position in the watchlist file, clamped to the int32 range,
      // so the sort keeps file order: with codes A, B, C, an incoming B gets weight -1.
      copy.sortWeight = -static_cast<std::int32_t>(std::min<std::size_t>(j, std::numeric_limits<std::int32_t>::max()));
      watch.contracts.push_back(std::move(copy));
    }
  }
  // Merged directly rather than through mergeLocked(), so the layout is bumped only once.
  if (!watch.contracts.empty()) mergeIntoLocked(watch);
}

void ContractStore::mergeBoard(const Board& incoming) {
  std::lock_guard lock(m_boardLock);
  mergeLocked(incoming);
}

std::vector<Board> ContractStore::snapshotBoards() const {
  std::lock_guard lock(m_boardLock);
  std::vector<Board> boards;
  boards.reserve(m_boards.size());
  for (const auto& b : m_boards) boards.push_back(b.unpack());
  return boards;
}

std::vector<std::string> ContractStore::boardNames() const {
  std::lock_guard lock(m_boardLock);
  std::vector<std::string> names;
  names.reserve(m_boards.size());
  for (const auto& b : m_boards) names.push_back(b.name);
  return names;
}

std::optional<Board> ContractStore::copyBoard(const std::string& boardName) const {
  std::lock_guard lock(m_boardLock);
  const StoredBoard* b = findBoard(boardName);
  if (b == nullptr) return std::nullopt;
  return b->unpack();
}

bool ContractStore::boardContains(const std::string& boardName, const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const StoredBoard* b = findBoard(boardName);
  return b != nullptr && b->rowOf(code) != CodeIndex::kNone;
}

std::optional<Contract> ContractStore::findContract(const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const FoundContract found = findContractLocked(code);
  if (found.board == nullptr) return std::nullopt;
  return found.board->unpack(found.row);
}

std::optional<MarketInfo> ContractStore::findMarketInfo(const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const MarketInfo* info = findMarketInfoLocked(code);
  if (info == nullptr) return std::nullopt;
  return *info;
}

std::optional<std::string> ContractStore::codeForName(const std::string& name) const {
  std::lock_guard lock(m_boardLock);
  for (const auto& b : m_boards) {
    auto it = b.rowByName.find(name);
    if (it != b.rowByName.end()) return b.details[it->second].code;
  }
  return std::nullopt;
}

std::optional<std::string> ContractStore::nameForCode(const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const FoundContract found = findContractLocked(code);
  if (found.board == nullptr) return std::nullopt;
  return found.board->details[found.row].name;
}

MarketRules ContractStore::marketRulesForCode(const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const MarketInfo* info = findMarketInfoLocked(code);
  return info != nullptr ? marketRulesFor(info->marketCode) : kRulesForUnknownCode;
}

QuoteUpdateResult ContractStore::updateQuote(const Quote& q) {
  std::lock_guard lock(m_boardLock);
  QuoteUpdateResult result;
  result.layout = m_layout;
  const std::uint64_t hash = codeHash(q.code);  // once for every board
  auto replace = [&](std::size_t boardIndex) {
    StoredBoard& b = m_boards[boardIndex];
    const std::uint32_t found = b.rowOf(q.code, hash);
    if (found == CodeIndex::kNone) return false;
    b.rows[found].quote.assign(q);
    BoardRow row{boardIndex, found};
    // A row equal to the first recorded one is skipped: when only 我的板块 holds the code, the loop
    // reaches the same watchlist row again and the result keeps one entry.
    if (result.count == 0 || result.rows[0] != row) result.rows[result.count++] = row;
    return true;
  };
  // The watchlist goes first, so its row, if any, is rows[0].
  if (m_watchBoard != SIZE_MAX) replace(m_watchBoard);
  for (std::size_t i = 0; i < m_boards.size(); ++i) {
    if (replace(i)) break;
  }
  return result;
}

std::optional<std::size_t> ContractStore::rowOf(const std::string& boardName, const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const StoredBoard* b = findBoard(boardName);
  if (b == nullptr) return std::nullopt;
  const std::uint32_t row = b->rowOf(code);
  if (row == CodeIndex::kNone) return std::nullopt;
  return row;
}

std::uint64_t ContractStore::layoutVersion() const {
  std::lock_guard lock(m_boardLock);
  return m_layout;
}

// The next addition's weight follows the loaded codes: three codes get weights 0, -1 and -2 from
// mergeLocked(), so the counter starts at -3.
void ContractStore::setWatchlistCodes(const std::vector<std::string>& codes) {
  std::lock_guard lock(m_boardLock);
  m_watchlistCodes = codes;
  m_watchlistCounter =
      -static_cast<std::int32_t>(std::min<std::size_t>(codes.size(), std::numeric_limits<std::int32_t>::max()));
}

std::vector<std::string> ContractStore::watchlistCodes() const {
  std::lock_guard lock(m_boardLock);
  return m_watchlistCodes;
}

std::int32_t ContractStore::watchlistCounter() const {
  std::lock_guard lock(m_boardLock);
  return m_watchlistCounter;
}

// Needs both a map entry and a row for the code, and the two may come from different boards.
bool ContractStore::addToWatchlist(const std::string& code) {
  std::lock_guard lock(m_boardLock);
  const MarketInfo* info = findMarketInfoLocked(code);
  const FoundContract found = findContractLocked(code);
  if (info == nullptr || found.board == nullptr) return false;
  Board watch;
  watch.name = kWatchlistBoard;
  watch.map[code] = *info;
  watch.contracts.push_back(found.board->unpack(found.row));
  watch.contracts.back().sortWeight = m_watchlistCounter;
  // Stops at the int32 minimum, so every later addition shares that weight.
  if (m_watchlistCounter > std::numeric_limits<std::int32_t>::min()) --m_watchlistCounter;
  mergeLocked(watch);
  return true;
}

// An unknown board changes nothing, layout included; the map entry is erased even when no row has
// the code.
void ContractStore::removeFromBoard(const std::string& boardName, const std::string& code) {
  std::lock_guard lock(m_boardLock);
  StoredBoard* b = findBoard(boardName);
  if (b == nullptr) return;
  ++m_layout;
  const std::uint32_t row = b->rowOf(code);
  if (row != CodeIndex::kNone) b->erase(row);
  b->map.erase(code);
  b->sortAndIndex();
}

}  // namespace velmora::market
