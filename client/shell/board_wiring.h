#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/foundation/i_message_box.h"
#include "client/market/quote_board.h"
#include "client/market/store_handlers.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/watchlist_file.h"

namespace velmora::shell {

inline constexpr int kTimerBoardFlush = 3;
inline constexpr std::chrono::milliseconds kBoardFlushInterval{33};  // about 30 repaints a second

// Plugs the quote board into the main window: the store's handlers refresh
// its pages and record quotes, the end of each frame of handed-over quotes
// flushes the changed rows (a 33 ms timer those that came otherwise),
// 11122 recomputes the polled A-share codes, 11123 selects a contract, the
// watchlist file is read at start-up and written at exit, and the selection
// reaches the hooks the desk and the A-share poller fill in.
//
// GUI thread. Create after wireStore(); everything passed in outlives it.
class BoardWiring {
 public:
  BoardWiring(CKavendoDlg& dialog, market::StoreHandlers& handlers, market::ContractStore& store,
              market::QuoteBoard& board, IMessageBox& messages,
              std::function<void(const market::ChartPeriodButtons&)> chartButtons = {});
  ~BoardWiring();
  BoardWiring(const BoardWiring&) = delete;
  BoardWiring& operator=(const BoardWiring&) = delete;

  // The codes written at exit: 我的板块 in board order, then the codes read
  // at start-up whose board never arrived (kept, not lost).
  std::vector<std::string> watchlistToSave() const;
  void loadWatchlist();
  bool saveWatchlist();

 private:
  CKavendoDlg& m_dialog;
  platform::Hub& m_hub;
  market::ContractStore& m_store;
  market::QuoteBoard& m_board;
  IMessageBox& m_messages;
  std::optional<WatchlistFile> m_file;
  std::vector<std::string> m_loadedCodes;
  bool m_maySave = true;
};

}  // namespace velmora::shell
