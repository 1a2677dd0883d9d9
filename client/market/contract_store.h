#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/market/order_state_cache.h"
#include "client/market/packed_quote.h"
#include "client/records/board.h"
#include "client/records/code_index.h"
#include "client/records/market_info.h"
#include "client/records/quote.h"

namespace velmora::market {

// A board row: the board's index in rank order (as snapshotBoards() lists
// the boards) and the contract's index within that board.
struct BoardRow {
  std::size_t board = 0;
  std::size_t row = 0;

  bool operator==(const BoardRow&) const = default;
};

// The rows one updateQuote() replaced, at most the watchlist row and the row
// of the first board holding the code. `layout` is layoutVersion() at that
// moment: the rows are valid for a snapshot taken at the same version.
struct QuoteUpdateResult {
  std::uint64_t layout = 0;
  std::size_t count = 0;
  std::array<BoardRow, 2> rows{};

  std::span<const BoardRow> touched() const { return {rows.data(), count}; }
};

// Every contract the client knows, grouped into boards in rank order
// (原油, 黄金, 白银, 美股, 外汇, A股, other names, 我的板块), each board's
// contracts by descending sortWeight, with the latest quote of each; the
// watchlist's saved code order; a small cache of order states.
//
// One per process. Any thread may call any operation: each holds the board
// lock (or, for the order states, the order-state lock) for its whole run
// and copies data in or out; the two locks are never held together and no
// reference into the store is handed out. Merges and quote updates come
// from the GUI thread; lookups also from the copy engine and order tables.
//
// Contracts are indexed by code and by name within each board, so a quote
// update, a lookup and finding a code's row cost the same however many
// contracts the boards hold (the number of boards is small and fixed).
// Orders among equal sort weights and equal board ranks are not defined.
class ContractStore {
 public:
  ContractStore() = default;
  ContractStore(const ContractStore&) = delete;
  ContractStore& operator=(const ContractStore&) = delete;

  // Adds the board, or merges it into the board of that name: map entries
  // and contracts with a known code are overwritten (quote included), new
  // ones appended, none removed; then the board is re-sorted. A board other
  // than 我的板块 also refreshes the watchlist entries it carries when
  // 我的板块 exists and watchlist codes are loaded.
  void mergeBoard(const Board& incoming);

  std::vector<Board> snapshotBoards() const;
  // The board names in rank order, without copying the boards.
  std::vector<std::string> boardNames() const;
  std::optional<Board> copyBoard(const std::string& boardName) const;
  bool boardContains(const std::string& boardName, const std::string& code) const;
  // First contract with the code, boards in rank order.
  std::optional<Contract> findContract(const std::string& code) const;
  // From the first board whose map has the code.
  std::optional<MarketInfo> findMarketInfo(const std::string& code) const;
  std::optional<std::string> codeForName(const std::string& name) const;
  std::optional<std::string> nameForCode(const std::string& code) const;
  // Precision, tick and lot for a contract code (kRulesForUnknownCode when no board maps it).
  MarketRules marketRulesForCode(const std::string& code) const;

  // Replaces the quote of q.code in 我的板块 and in the first board (rank
  // order) that holds the code; reports the rows it replaced.
  QuoteUpdateResult updateQuote(const Quote& q);

  // Row of the first contract with the code in the named board.
  std::optional<std::size_t> rowOf(const std::string& boardName, const std::string& code) const;
  // Changes whenever boards or rows move (merge, remove); quote updates keep it.
  std::uint64_t layoutVersion() const;

  // Watchlist: the file's code order, and the weight the next addition gets.
  void setWatchlistCodes(const std::vector<std::string>& codes);
  std::vector<std::string> watchlistCodes() const;
  std::int32_t watchlistCounter() const;
  // Copies the first contract with the code (and its market) into 我的板块
  // with the next watchlist weight; false when the code is unknown.
  bool addToWatchlist(const std::string& code);
  // Removes the first contract with the code from the named board and the
  // code's map entry. The watchlist codes stay as loaded.
  void removeFromBoard(const std::string& boardName, const std::string& code);

  void upsertOrderState(const OrderStateEntry& entry) { m_orderStates.upsert(entry); }
  std::optional<OrderStateEntry> findOrderStateByRef(const std::string& clientRef) const {
    return m_orderStates.findByRef(clientRef);
  }
  std::optional<OrderStateEntry> findOrderStateById(const std::string& orderNumber) const {
    return m_orderStates.findById(orderNumber);
  }
  void clearOrderStates() { m_orderStates.clear(); }
  std::vector<OrderStateEntry> orderStates() const { return m_orderStates.entries(); }

 private:
  // A contract as stored, in two parts kept in the same order: the packed
  // quote and the code when short, all a quote update reads and writes (32
  // bytes a row, so ten thousand rows stay near the core), and the rest.
  struct QuoteRow {
    static constexpr std::uint8_t kLongCode = 255;  // the code is only in the details
    PackedQuote quote;
    char shortCode[15] = {};
    std::uint8_t codeLength = 0;

    QuoteRow(std::string_view code, const Quote& q) : quote(q) { setCode(code); }
    void setCode(std::string_view code) {
      if (code.size() <= sizeof shortCode) {
        std::copy(code.begin(), code.end(), shortCode);
        codeLength = static_cast<std::uint8_t>(code.size());
      } else {
        codeLength = kLongCode;
      }
    }
  };
  static_assert(sizeof(QuoteRow) == 32);
  struct ContractDetails {
    std::string code;
    std::string name;
    std::int32_t sortWeight = 0;
    std::string extra;
  };

  struct StoredBoard {
    std::string name;
    std::unordered_map<std::string, MarketInfo> map;
    std::vector<QuoteRow> rows;
    std::vector<ContractDetails> details;  // rows[i] and details[i] are one contract
    int rank = 0;
    CodeIndex rowByCode;                                     // first row with the code
    std::unordered_map<std::string, std::size_t> rowByName;  // first row with the name

    std::string_view codeOf(std::uint32_t row) const {
      const QuoteRow& r = rows[row];
      return r.codeLength != QuoteRow::kLongCode ? std::string_view(r.shortCode, r.codeLength)
                                                 : std::string_view(details[row].code);
    }
    // The first row with the code, or CodeIndex::kNone.
    std::uint32_t rowOf(std::string_view code, std::uint64_t hash) const {
      return rowByCode.find(code, hash, [this](std::uint32_t row) { return codeOf(row); });
    }
    std::uint32_t rowOf(std::string_view code) const { return rowOf(code, codeHash(code)); }
    // Indexes the row's code unless an earlier row has it.
    void indexRow(std::size_t row) {
      const std::string_view code = details[row].code;
      rowByCode.insert(code, codeHash(code), static_cast<std::uint32_t>(row),
                       [this](std::uint32_t r) { return codeOf(r); });
    }
    void append(const Contract& c);
    void replace(std::size_t row, const Contract& c);
    void erase(std::size_t row);
    Contract unpack(std::size_t row) const;
    void sortAndIndex();
    Board unpack() const;
  };

  struct FoundContract {
    const StoredBoard* board = nullptr;  // null: not found
    std::size_t row = 0;
  };

  // Callers hold m_boardLock.
  StoredBoard* findBoard(std::string_view name);
  const StoredBoard* findBoard(std::string_view name) const;
  FoundContract findContractLocked(const std::string& code) const;
  const MarketInfo* findMarketInfoLocked(const std::string& code) const;
  void mergeLocked(const Board& incoming);
  void mergeIntoLocked(const Board& incoming);

  mutable std::mutex m_boardLock;
  std::vector<StoredBoard> m_boards;    // rank order
  std::size_t m_watchBoard = SIZE_MAX;  // index of 我的板块 in m_boards, if any
  std::vector<std::string> m_watchlistCodes;
  std::int32_t m_watchlistCounter = 0;
  std::uint64_t m_layout = 0;

  OrderStateCache m_orderStates;  // its own lock
};

}  // namespace velmora::market
