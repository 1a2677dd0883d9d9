#include "client/market/contract_store.h"

#include <algorithm>
#include <limits>

namespace velmora::market {

void ContractStore::StoredBoard::sortAndIndex() {
  auto heavierFirst = [](const Contract& a, const Contract& b) { return a.sortWeight > b.sortWeight; };
  if (!std::is_sorted(board.contracts.begin(), board.contracts.end(), heavierFirst)) {
    std::stable_sort(board.contracts.begin(), board.contracts.end(), heavierFirst);
  }
  rowByCode.clear();
  rowByName.clear();
  rowByCode.reserve(board.contracts.size());
  rowByName.reserve(board.contracts.size());
  for (std::size_t row = 0; row < board.contracts.size(); ++row) {
    rowByCode.emplace(board.contracts[row].code, row);
    rowByName.emplace(board.contracts[row].name, row);
  }
}

ContractStore::StoredBoard* ContractStore::findBoard(std::string_view name) {
  for (auto& b : m_boards) {
    if (b.board.name == name) return &b;
  }
  return nullptr;
}

const ContractStore::StoredBoard* ContractStore::findBoard(std::string_view name) const {
  for (const auto& b : m_boards) {
    if (b.board.name == name) return &b;
  }
  return nullptr;
}

const Contract* ContractStore::findContractLocked(const std::string& code) const {
  for (const auto& b : m_boards) {
    auto it = b.rowByCode.find(code);
    if (it != b.rowByCode.end()) return &b.board.contracts[it->second];
  }
  return nullptr;
}

const MarketInfo* ContractStore::findMarketInfoLocked(const std::string& code) const {
  for (const auto& b : m_boards) {
    auto it = b.board.map.find(code);
    if (it != b.board.map.end()) return &it->second;
  }
  return nullptr;
}

void ContractStore::mergeIntoLocked(const Board& incoming) {
  StoredBoard* target = findBoard(incoming.name);
  if (target == nullptr) {
    StoredBoard added{incoming, boardRank(incoming.name), {}, {}};
    added.sortAndIndex();
    m_boards.push_back(std::move(added));
    std::stable_sort(m_boards.begin(), m_boards.end(),
                     [](const StoredBoard& a, const StoredBoard& b) { return a.rank < b.rank; });
    return;
  }
  for (const auto& [code, info] : incoming.map) target->board.map[code] = info;
  auto& contracts = target->board.contracts;
  for (const Contract& c : incoming.contracts) {
    auto it = target->rowByCode.find(c.code);
    if (it != target->rowByCode.end()) {
      contracts[it->second] = c;
    } else {
      contracts.push_back(c);
      target->rowByCode.emplace(c.code, contracts.size() - 1);
    }
  }
  target->sortAndIndex();
}

void ContractStore::mergeLocked(const Board& incoming) {
  ++m_layout;
  mergeIntoLocked(incoming);
  if (incoming.name == kWatchlistBoard || m_watchlistCodes.empty() || findBoard(kWatchlistBoard) == nullptr) return;

  // The watchlist copies of the incoming contracts, weighted by file position.
  std::unordered_map<std::string_view, std::vector<std::size_t>> incomingByCode;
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
      copy.sortWeight = -static_cast<std::int32_t>(std::min<std::size_t>(j, std::numeric_limits<std::int32_t>::max()));
      watch.contracts.push_back(std::move(copy));
    }
  }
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
  for (const auto& b : m_boards) boards.push_back(b.board);
  return boards;
}

std::optional<Board> ContractStore::copyBoard(const std::string& boardName) const {
  std::lock_guard lock(m_boardLock);
  const StoredBoard* b = findBoard(boardName);
  if (b == nullptr) return std::nullopt;
  return b->board;
}

bool ContractStore::boardContains(const std::string& boardName, const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const StoredBoard* b = findBoard(boardName);
  return b != nullptr && b->rowByCode.contains(code);
}

std::optional<Contract> ContractStore::findContract(const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const Contract* c = findContractLocked(code);
  if (c == nullptr) return std::nullopt;
  return *c;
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
    if (it != b.rowByName.end()) return b.board.contracts[it->second].code;
  }
  return std::nullopt;
}

std::optional<std::string> ContractStore::nameForCode(const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const Contract* c = findContractLocked(code);
  if (c == nullptr) return std::nullopt;
  return c->name;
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
  auto replace = [&](std::size_t boardIndex) {
    StoredBoard& b = m_boards[boardIndex];
    auto it = b.rowByCode.find(q.code);
    if (it == b.rowByCode.end()) return false;
    b.board.contracts[it->second].quote = q;
    BoardRow row{boardIndex, it->second};
    if (result.count == 0 || result.rows[0] != row) result.rows[result.count++] = row;
    return true;
  };
  for (std::size_t i = 0; i < m_boards.size(); ++i) {
    if (m_boards[i].board.name == kWatchlistBoard) {
      replace(i);
      break;
    }
  }
  for (std::size_t i = 0; i < m_boards.size(); ++i) {
    if (replace(i)) break;
  }
  return result;
}

std::optional<std::size_t> ContractStore::rowOf(const std::string& boardName, const std::string& code) const {
  std::lock_guard lock(m_boardLock);
  const StoredBoard* b = findBoard(boardName);
  if (b == nullptr) return std::nullopt;
  auto it = b->rowByCode.find(code);
  if (it == b->rowByCode.end()) return std::nullopt;
  return it->second;
}

std::uint64_t ContractStore::layoutVersion() const {
  std::lock_guard lock(m_boardLock);
  return m_layout;
}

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

bool ContractStore::addToWatchlist(const std::string& code) {
  std::lock_guard lock(m_boardLock);
  const MarketInfo* info = findMarketInfoLocked(code);
  const Contract* found = findContractLocked(code);
  if (info == nullptr || found == nullptr) return false;
  Board watch;
  watch.name = kWatchlistBoard;
  watch.map[code] = *info;
  watch.contracts.push_back(*found);
  watch.contracts.back().sortWeight = m_watchlistCounter;
  if (m_watchlistCounter > std::numeric_limits<std::int32_t>::min()) --m_watchlistCounter;
  mergeLocked(watch);
  return true;
}

void ContractStore::removeFromBoard(const std::string& boardName, const std::string& code) {
  std::lock_guard lock(m_boardLock);
  StoredBoard* b = findBoard(boardName);
  if (b == nullptr) return;
  ++m_layout;
  auto it = b->rowByCode.find(code);
  if (it != b->rowByCode.end())
    b->board.contracts.erase(b->board.contracts.begin() + static_cast<std::ptrdiff_t>(it->second));
  b->board.map.erase(code);
  b->sortAndIndex();
}

}  // namespace velmora::market
