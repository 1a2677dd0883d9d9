#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/market/board_columns.h"
#include "client/market/chart_period_buttons.h"
#include "client/market/contract_store.h"
#include "client/market/i_board_view.h"
#include "platform/hub.h"

namespace velmora::market {

// What the board tells the rest of the main window. Each may be empty.
struct QuoteBoardHooks {
  // The selected contract of the current tab ("" when the selection was
  // cleared); sent again, coalesced, when that row's quote changes.
  std::function<void(const std::string& code)> selectionChanged;
  // The chart-period buttons 6..12 after a selection.
  std::function<void(const ChartPeriodButtons& buttons)> chartButtons;
  // The A-share codes the HTTP poller fetches (sorted, never empty).
  std::function<void(const std::vector<std::string>& codes)> realtimeCodes;
  // Codes of the open positions (their A-share codes are always polled).
  std::function<std::vector<std::string>()> heldPositionCodes;
};

struct BoardContextMenu {
  bool canAdd = false;     // "加入我的板块"
  bool canRemove = false;  // "删除"
};

// The quote board of the main window: one page per board of the store, in
// the store's rank order, each with the rows of its contracts, the selection
// kept by contract name, the watchlist commands and the polled A-share set.
//
// Quotes are coalesced: quoteArrived() only records the row's latest values
// and marks it; flush() (a timer of about 33 ms) turns every marked row of a
// page into one rowsChanged range. Cell texts are formatted when first read
// after a change, so a page of 100 000 rows costs nothing until it is shown.
//
// GUI thread only. The store and the hub outlive it.
class QuoteBoard {
 public:
  static constexpr const char* kMenuAddText = "加入我的板块";
  static constexpr const char* kMenuRemoveText = "删除";

  QuoteBoard(ContractStore& store, platform::Hub& hub);
  QuoteBoard(const QuoteBoard&) = delete;
  QuoteBoard& operator=(const QuoteBoard&) = delete;

  // The view is told about the pages from now on; nullptr detaches it.
  void setView(IBoardView* view);
  void setHooks(QuoteBoardHooks hooks) { m_hooks = std::move(hooks); }

  // The board to show first once its page exists (the remembered tab),
  // until the user picks a tab.
  void preferPage(const std::string& boardName) { m_preferred = boardName; }

  // From the store's handlers.
  void refreshBoard(const std::string& boardName);
  void quoteArrived(const QuoteMessage& message, const QuoteUpdateResult& rows);
  // Hands the rows changed since the last flush to the view; true when any.
  bool flush();

  // From the view.
  void setCurrentPage(int page);
  void rowSelected(std::size_t page, int row);
  void rowActivated();           // double click: the chart of the selection
  void functionKey(int number);  // F1..F7
  BoardContextMenu contextMenu() const;
  bool addSelectedToWatchlist();
  bool removeSelectedFromWatchlist();
  // The same for a code typed in (the headless client); false for a code no
  // board holds or, for removal, one 我的板块 does not hold.
  bool addToWatchlist(const std::string& code);
  bool removeFromWatchlist(const std::string& code);
  // Makes the first page holding the code current and selects its row.
  bool selectContract(const std::string& code);
  // Sends the polled A-share codes to the hook; returns them.
  std::vector<std::string> updatePollingSet();

  // Reading, for the views.
  std::size_t pageCount() const { return m_pages.size(); }
  const std::string& pageName(std::size_t page) const { return m_pages.at(page).name; }
  std::optional<std::size_t> pageIndex(const std::string& boardName) const;
  std::size_t rowCount(std::size_t page) const { return m_pages.at(page).rows.size(); }
  const BoardRowCells& cells(std::size_t page, std::size_t row) const;
  // After a flush, for views that repaint only what moved: the columns of
  // the row (bit c for column c) whose text or colour differ from when its
  // cells were last read, which also reads them.
  std::uint32_t changedColumns(std::size_t page, std::size_t row) const;
  const QuoteRow& row(std::size_t page, std::size_t row) const { return m_pages.at(page).rows.at(row).quote; }
  int currentPage() const { return m_current; }
  int selectedRow(std::size_t page) const { return m_pages.at(page).selectedRow; }
  // Code of the selected row of the current page, if any.
  std::optional<std::string> selectedCode() const;

  // Counts since start: quotes recorded, rows handed to the view.
  std::uint64_t quotesRecorded() const { return m_quotesRecorded; }
  std::uint64_t rowsFlushed() const { return m_rowsFlushed; }

 private:
  struct Row {
    QuoteRow quote;
    int precision = 2;
    mutable bool cellsValid = false;
    mutable BoardRowCells cells;
  };
  struct Page {
    std::string name;
    std::vector<Row> rows;
    std::unordered_map<std::string, std::size_t> rowByCode;  // first row with the code
    int selectedRow = -1;
    std::string selectedName;
    std::vector<std::size_t> dirty;
    std::vector<std::uint8_t> isDirty;
  };

  void syncPages(const std::vector<std::string>& names, std::optional<std::size_t>& lastCreated);
  void fillPage(Page& page, const Board& board);
  void markQuote(std::size_t page, std::size_t row, const QuoteMessage& message);
  std::optional<std::size_t> findRow(std::size_t page, const std::size_t* hint, const std::string& code) const;
  void selectionChanged();

  ContractStore& m_store;
  platform::Hub& m_hub;
  IBoardView* m_view = nullptr;
  QuoteBoardHooks m_hooks;
  std::vector<Page> m_pages;
  int m_current = -1;
  std::uint64_t m_layoutSeen = 0;
  std::string m_preferred;  // the store's layout the pages mirror
  std::uint64_t m_quotesRecorded = 0;
  std::uint64_t m_rowsFlushed = 0;
};

}  // namespace velmora::market
