/*
 * Assembles the quote board in the main window: the QuoteBoard core, its BoardTabs view in the
 * upper area, the contract search and the board wiring, built in member order. One key handler
 * feeds letter and digit keys from both the board tables and the window to the search. It chains
 * into the dialog's createBoards and saveWatchlist hooks, so the user's window memory is read
 * before the boards are built and saved before the watchlist. The destructor detaches the view and
 * the key router before deleting the tabs.
 */
#include "gui/windows/board_host.h"

#include <QTimer>

#include "client/gateway/user_profile.h"
#include "gui/components/ribbona/button_bar.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"

namespace velmora::ui {

// Members initialise in declaration order: m_board before m_tabs, which takes a reference to it,
// then m_search and m_wiring. The period-button callback does nothing while the window has no
// button bar.
BoardHost::BoardHost(MainWindow& window, shell::CKavendoDlg& dialog, market::StoreHandlers& handlers,
                     market::ContractStore& store)
    : m_window(window),
      m_dialog(dialog),
      m_board(store, dialog.hub()),
      m_tabs(new BoardTabs(m_board)),
      m_search(store, dialog.hub(), &window),
      m_wiring(dialog, handlers, store, m_board, window, [&window](const market::ChartPeriodButtons& buttons) {
        if (window.buttonBar() == nullptr) return;
        for (int b = market::kFirstPeriodButton; b <= market::kLastPeriodButton; ++b) {
          components::dll_SetButtonEnable(window.buttonBar(), b, buttons.enabled(b));
        }
      }) {
  window.setUpperWidget(m_tabs);
  m_board.setView(m_tabs);
  // The same handler serves keys typed in a board table and keys the window routes.
  auto searchKey = [this](QKeyEvent* event) { return m_search.handleKey(event); };
  m_tabs->setSearchKeyHandler(searchKey);
  window.setKeyRouter(searchKey);

  // The user is known once logged in: the memory is read before the first
  // page appears and written with the watchlist at exit.
  auto& hooks = dialog.hooks();
  // Each hook keeps the one it replaces as next and calls it afterwards, so earlier hooks still
  // run. Both hooks capture this, so they rely on this object still existing when the dialog runs
  // them.
  hooks.createBoards = [this, next = hooks.createBoards] {
    restoreMemory();
    if (next) next();
  };
  hooks.saveWatchlist = [this, next = hooks.saveWatchlist] {
    saveMemory();
    if (next) next();
  };
}

BoardHost::~BoardHost() {
  // The tabs belong to the window, which outlives the board they read.
  m_board.setView(nullptr);
  // Cleared before the tabs and search go away, so the window no longer calls into m_search.
  m_window.setKeyRouter(nullptr);
  delete m_tabs;
}

void BoardHost::restoreMemory() {
  // emplace replaces any memory from an earlier createBoards run with the current user's.
  m_memory.emplace(m_dialog.paths().usrDir, gateway::UserProfile::instance().fields().userName);
  m_tabs->setHeaderStates(m_memory->headerStates());
  QString board = m_memory->currentBoard();
  if (!board.isEmpty()) m_board.preferPage(board.toStdString());
  m_window.setRememberedGeometry(m_memory->geometry());
  // The panel goes where it was once the window has its final size.
  int panel = m_memory->panelState();
  // A docked panel needs no change. Otherwise the change is deferred to the event loop, and it is
  // applied only if the trade panel still exists and is still docked: Hidden hides it, and any
  // other state floats it.
  if (panel != CTradeDlg::Docked) {
    QTimer::singleShot(0, &m_window, [this, panel] {
      CTradeDlg* trade = m_window.tradeDlg();
      if (trade == nullptr || trade->state() != CTradeDlg::Docked) return;
      if (panel == CTradeDlg::Hidden) {
        trade->hidePanel();
      } else {
        trade->toggleFloating();
      }
    });
  }
}

void BoardHost::saveMemory() {
  // Nothing is saved if restoreMemory never ran. With no current page (-1), the board name is
  // saved empty.
  if (!m_memory) return;
  int current = m_board.currentPage();
  QString board =
      current >= 0 ? QString::fromStdString(m_board.pageName(static_cast<std::size_t>(current))) : QString();
  m_memory->save(m_window.saveGeometry(), board, m_tabs->headerStates());
  if (CTradeDlg* trade = m_window.tradeDlg()) m_memory->savePanelState(trade->state());
}

}  // namespace velmora::ui
