/*
 * Connects the quote board to the main window by wrapping the existing handlers and hooks, so each
 * earlier handler still runs alongside the board's work. The watchlist file exists only when the
 * login config supplies a container key. It is read when the window's load hook fires, and written
 * when the save hook fires, after the flush timer has been stopped. The destructor removes the
 * frame-end callback, the timer and both message handlers set up here.
 */
#include "client/shell/board_wiring.h"

#include <algorithm>

namespace velmora::shell {

using platform::Message;
using platform::Msg;

BoardWiring::BoardWiring(CKavendoDlg& dialog, market::StoreHandlers& handlers, market::ContractStore& store,
                         market::QuoteBoard& board, IMessageBox& messages,
                         std::function<void(const market::ChartPeriodButtons&)> chartButtons)
    : m_dialog(dialog), m_hub(dialog.hub()), m_store(store), m_board(board), m_messages(messages) {
  if (const AppConfig* config = dialog.loginContext().config) {
    if (auto key = config->containerKey()) {
      // Without a config or key, m_file stays empty and both loading and saving do nothing.
      m_file.emplace(EncryptedTextFile(*key), dialog.paths().dataDir + kWatchlistFileName);
    }
  }

  auto& listener = handlers.listener();
  // Each wrapper captures the previous handler by value and calls it first, so earlier listeners
  // keep working.
  listener.boardMerged = [this, next = listener.boardMerged](const std::string& name) {
    if (next) next(name);
    m_board.refreshBoard(name);
  };
  listener.quoteUpdated = [this, next = listener.quoteUpdated](const market::QuoteMessage& message,
                                                               const market::QuoteUpdateResult& rows) {
    if (next) next(message, rows);
    m_board.quoteArrived(message, rows);
    // This hook is read at call time, so it may be filled in after construction.
    if (m_dialog.hooks().positionQuote) m_dialog.hooks().positionQuote(message.latest.code);
  };

  // The hooks are read when called: the desk and the poller fill them in later.
  market::QuoteBoardHooks hooks;
  hooks.selectionChanged = [this](const std::string& code) {
    auto& h = m_dialog.hooks();
    if (h.boardSelection) h.boardSelection(code);
    // The chart windows follow the selection (their period buttons are set
    // after this, by the board's own table).
    if (!code.empty() && h.showChartContract) h.showChartContract(code);
  };
  hooks.realtimeCodes = [this](const std::vector<std::string>& codes) {
    if (m_dialog.hooks().setRealtimeCodes) m_dialog.hooks().setRealtimeCodes(codes);
  };
  hooks.heldPositionCodes = [this] {
    return m_dialog.hooks().heldPositionCodes ? m_dialog.hooks().heldPositionCodes() : std::vector<std::string>{};
  };
  hooks.chartButtons = std::move(chartButtons);
  m_board.setHooks(std::move(hooks));

  auto& mainHooks = dialog.hooks();
  mainHooks.createBoards = [this, next = mainHooks.createBoards] {
    if (next) next();
    // The flush timer starts only once the boards exist.
    m_hub.setTimer(kTimerBoardFlush, kBoardFlushInterval, [this] { m_board.flush(); });
  };
  mainHooks.loadWatchlist = [this, next = mainHooks.loadWatchlist] {
    if (next) next();
    loadWatchlist();
  };
  mainHooks.saveWatchlist = [this, next = mainHooks.saveWatchlist] {
    // The flush timer is stopped before the file is written, and here the wrapped hook runs last.
    m_hub.killTimer(kTimerBoardFlush);
    saveWatchlist();
    if (next) next();
  };

  // Quotes come per frame: the rows they changed go to the screen with them.
  m_hub.setFrameEnd([this] { m_board.flush(); });

  m_hub.on(Msg::RefreshPolledQuotes, [this](const Message&) {
    m_board.updatePollingSet();
    return 0;
  });
  m_hub.on(Msg::FollowContractCode, [this](const Message& m) {
    if (const auto* code = m.payload<std::string>()) m_board.selectContract(*code);
    return 0;
  });
}

BoardWiring::~BoardWiring() {
  m_hub.setFrameEnd({});
  m_hub.killTimer(kTimerBoardFlush);
  m_hub.off(Msg::RefreshPolledQuotes);
  m_hub.off(Msg::FollowContractCode);
}

void BoardWiring::loadWatchlist() {
  if (!m_file) return;
  auto loaded = m_file->load();
  // The load's maySave decides whether any later saveWatchlist writes.
  m_maySave = loaded.maySave;
  m_loadedCodes = loaded.codes;
  m_store.setWatchlistCodes(loaded.codes);
  if (loaded.damagedNotice) m_messages.showMessage(*loaded.damagedNotice);
}

std::vector<std::string> BoardWiring::watchlistToSave() const {
  std::vector<std::string> codes;
  if (auto board = m_store.copyBoard(std::string(market::kWatchlistBoard))) {
    for (const auto& c : board->contracts) codes.push_back(c.code);
  }
  // Codes read at start-up that the store still does not know are added, so a board that never
  // arrived does not empty the file; known codes no longer on the watchlist are dropped.
  for (const auto& code : m_loadedCodes) {
    bool shown = std::find(codes.begin(), codes.end(), code) != codes.end();
    if (!shown && !m_store.findContract(code)) codes.push_back(code);
  }
  return codes;
}

bool BoardWiring::saveWatchlist() {
  // False without a file, or when the last load forbade saving.
  if (!m_file || !m_maySave) return false;
  return m_file->save(watchlistToSave());
}

}  // namespace velmora::shell
