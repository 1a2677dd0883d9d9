#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/market/contract_store.h"
#include "client/records/contract_list.h"
#include "client/records/depth_book.h"
#include "client/records/quote.h"
#include "platform/hub.h"

namespace velmora::market {

inline constexpr const char* kWatchlistBoardName = "我的板块";

// What the views learn from the store's handlers. Every callback runs on the
// GUI thread inside the handler, after the store has changed; each may be
// empty.
struct StoreListener {
  // A board was merged (and with it, possibly, 我的板块).
  std::function<void(const std::string& boardName)> boardMerged;
  // A quote replaced the rows in `rows`; `message` is the sender's record.
  std::function<void(const QuoteMessage& message, const QuoteUpdateResult& rows)> quoteUpdated;
  // A depth book arrived (its code, and the market role of its connection
  // in connectionText) with the record the depth windows show.
  std::function<void(const DepthBook& book, const DepthRecord& record)> depthArrived;
};

// The main window's handlers that fill the one process-wide ContractStore:
// 11109 gateway contract lists, 11121 the A-share list, 11108 quotes (one
// message from HTTP, a batch of a reader cycle's from the gateway; a quote
// for a code that no board holds is dropped), 11056 depth books. Registered
// on construction, removed on destruction; GUI thread. The store and the hub
// must outlive this object.
class StoreHandlers {
 public:
  StoreHandlers(platform::Hub& hub, ContractStore& store);
  ~StoreHandlers();
  StoreHandlers(const StoreHandlers&) = delete;
  StoreHandlers& operator=(const StoreHandlers&) = delete;

  // Replaces the listener (GUI thread).
  void setListener(StoreListener listener) { m_listener = std::move(listener); }
  StoreListener& listener() { return m_listener; }

  // The empty 我的板块 the main window creates before any list arrives.
  void createWatchlistBoard();

  // Counts since start, for status lines and the headless client.
  std::size_t quotesApplied() const { return m_quotesApplied; }
  std::size_t quotesDropped() const { return m_quotesDropped; }

 private:
  int onContractList(const ContractList& list);
  int onShareList(const std::vector<AShareEntry>& shares);
  int onQuote(const QuoteMessage& message);
  int onDepth(const DepthBook& book);
  void merged(const Board& board);

  platform::Hub& m_hub;
  ContractStore& m_store;
  StoreListener m_listener;
  std::size_t m_quotesApplied = 0;
  std::size_t m_quotesDropped = 0;
};

}  // namespace velmora::market
