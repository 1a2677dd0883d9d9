/*
 * Connects four hub messages to the shared ContractStore. Each registered lambda checks the
 * payload type, returns 0 without acting on a mismatch, and otherwise calls a handler. The
 * handlers change the store first and then tell the listener, so a callback sees the new state.
 * Board merges go through merged, which also announces the watchlist board, and quotes are counted
 * as applied or dropped.
 */
#include "client/market/store_handlers.h"

namespace velmora::market {

using platform::Message;
using platform::Msg;

StoreHandlers::StoreHandlers(platform::Hub& hub, ContractStore& store) : m_hub(hub), m_store(store) {
  m_hub.on(Msg::ContractList, [this](const Message& m) {
    const auto* list = m.payload<ContractList>();
    return list != nullptr ? onContractList(*list) : 0;
  });
  m_hub.on(Msg::ShareList, [this](const Message& m) {
    const auto* shares = m.payload<std::vector<AShareEntry>>();
    return shares != nullptr ? onShareList(*shares) : 0;
  });
  m_hub.on(Msg::Quote, [this](const Message& m) {
    // A batch is tried first; each of its messages goes through onQuote and is counted on its own.
    if (const auto* batch = m.payload<QuoteBatch>()) {
      for (const QuoteMessage* quote : batch->messages()) onQuote(*quote);
      return 0;
    }
    const auto* quote = m.payload<QuoteMessage>();
    return quote != nullptr ? onQuote(*quote) : 0;
  });
  m_hub.on(Msg::DepthBookUpdate, [this](const Message& m) {
    const auto* book = m.payload<DepthBook>();
    return book != nullptr ? onDepth(*book) : 0;
  });
}

StoreHandlers::~StoreHandlers() {
  for (Msg id : {Msg::ContractList, Msg::ShareList, Msg::Quote, Msg::DepthBookUpdate}) m_hub.off(id);
}

void StoreHandlers::createWatchlistBoard() {
  Board watchlist;
  watchlist.name = kWatchlistBoardName;
  m_store.mergeBoard(watchlist);
  if (m_listener.boardMerged) m_listener.boardMerged(watchlist.name);
}

void StoreHandlers::merged(const Board& board) {
  m_store.mergeBoard(board);
  if (!m_listener.boardMerged) return;
  m_listener.boardMerged(board.name);
  // Any other board also announces the watchlist board; merging the watchlist itself announces
  // once. Without a boardMerged callback the store is still merged.
  if (board.name != kWatchlistBoardName) m_listener.boardMerged(kWatchlistBoardName);
}

int StoreHandlers::onContractList(const ContractList& list) {
  // A list without a board name has nowhere to go.
  if (list.header.boardName.empty()) return 0;
  merged(boardFromContractList(list));
  return 0;
}

int StoreHandlers::onShareList(const std::vector<AShareEntry>& shares) {
  merged(boardFromAShareList(shares));
  return 0;
}

int StoreHandlers::onQuote(const QuoteMessage& message) {
  // updateQuote touches no row for a code that no board holds: that quote is dropped.
  QuoteUpdateResult rows = message.latest.code.empty() ? QuoteUpdateResult{} : m_store.updateQuote(message.latest);
  if (rows.count == 0) {
    ++m_quotesDropped;
    return 0;
  }
  ++m_quotesApplied;
  if (m_listener.quoteUpdated) m_listener.quoteUpdated(message, rows);
  return 0;
}

int StoreHandlers::onDepth(const DepthBook& book) {
  // Depth books leave the store unchanged; they are only converted and handed on.
  if (m_listener.depthArrived) m_listener.depthArrived(book, toDepthRecord(book));
  return 0;
}

}  // namespace velmora::market
