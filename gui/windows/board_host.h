#pragma once

#include <optional>

#include "client/market/quote_board.h"
#include "client/shell/board_wiring.h"
#include "gui/windows/board_tabs.h"
#include "gui/windows/search_dialog.h"
#include "gui/windows/window_memory.h"

namespace velmora::ui {

class MainWindow;

// The quote board of the windowed client: the QuoteBoard core with its Qt
// tabs in the main window's upper area, the search window, the chart-period
// buttons and the window memory of the logged-in user. GUI thread; create
// after wireStore() and before the dialog runs; everything passed in
// outlives it.
class BoardHost {
 public:
  BoardHost(MainWindow& window, shell::CKavendoDlg& dialog, market::StoreHandlers& handlers,
            market::ContractStore& store);
  ~BoardHost();
  BoardHost(const BoardHost&) = delete;
  BoardHost& operator=(const BoardHost&) = delete;

  market::QuoteBoard& board() { return m_board; }
  BoardTabs& tabs() { return *m_tabs; }
  ContractSearch& search() { return m_search; }
  shell::BoardWiring& wiring() { return m_wiring; }

 private:
  void restoreMemory();
  void saveMemory();

  MainWindow& m_window;
  shell::CKavendoDlg& m_dialog;
  market::QuoteBoard m_board;
  BoardTabs* m_tabs;
  ContractSearch m_search;
  shell::BoardWiring m_wiring;
  std::optional<WindowMemory> m_memory;
};

}  // namespace velmora::ui
