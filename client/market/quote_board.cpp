/*
 * Mirrors the ContractStore's boards as pages of rows for a board view and keeps them current.
 * refreshBoard lines the pages up with the store's board names and refills one board. quoteArrived
 * writes incoming quotes into rows and queues them as dirty; flush later clears that queue and
 * tells the view which rows changed. Row cells are formatted lazily by cells and changedColumns.
 * The current page and its selected row feed the selection hooks, the chart-period buttons and the
 * set of codes polled in real time.
 */
#include "client/market/quote_board.h"

#include <algorithm>
#include <iterator>

#include "client/records/market_info.h"

namespace velmora::market {

using platform::Msg;

QuoteBoard::QuoteBoard(ContractStore& store, platform::Hub& hub) : m_store(store), m_hub(hub) {}

// A new view is told every page and the current page at once, because the pages may have been
// built before the view was set.
void QuoteBoard::setView(IBoardView* view) {
  m_view = view;
  if (m_view == nullptr) return;
  for (std::size_t p = 0; p < m_pages.size(); ++p) {
    m_view->insertPage(p, m_pages[p].name);
    m_view->pageReset(p);
  }
  m_view->setCurrentPage(m_current);
}

std::optional<std::size_t> QuoteBoard::pageIndex(const std::string& boardName) const {
  for (std::size_t p = 0; p < m_pages.size(); ++p) {
    if (m_pages[p].name == boardName) return p;
  }
  return std::nullopt;
}

// Moves, creates or drops pages until their names equal `names` in order. For example, pages [A,
// B, C] with names [B, C]: B is moved to the front, giving [B, A, C]; then C, giving [B, C, A];
// then the trailing A is popped. lastCreated ends as the index of the last page made new.
void QuoteBoard::syncPages(const std::vector<std::string>& names, std::optional<std::size_t>& lastCreated) {
  for (std::size_t b = 0; b < names.size(); ++b) {
    if (b < m_pages.size() && m_pages[b].name == names[b]) continue;
    // A page of that board further right moves here with its rows.
    auto later = std::find_if(m_pages.begin() + static_cast<std::ptrdiff_t>(std::min(b, m_pages.size())), m_pages.end(),
                              [&](const Page& p) { return p.name == names[b]; });
    Page page;
    if (later != m_pages.end()) {
      // The view drops the page at its old index before the page is reinserted at b, so view and
      // pages stay in the same order.
      if (m_view) m_view->removePage(static_cast<std::size_t>(later - m_pages.begin()));
      page = std::move(*later);
      m_pages.erase(later);
    } else {
      page.name = names[b];
      lastCreated = b;
    }
    m_pages.insert(m_pages.begin() + static_cast<std::ptrdiff_t>(b), std::move(page));
    if (m_view) {
      m_view->insertPage(b, names[b]);
      m_view->pageReset(b);
    }
  }
  while (m_pages.size() > names.size()) {
    m_pages.pop_back();
    if (m_view) m_view->removePage(m_pages.size());
  }
}

void QuoteBoard::fillPage(Page& page, const Board& board) {
  // Any dirty marks for this page are dropped along with its old rows. rowByCode keeps the first
  // row of a code that appears twice.
  page.rows.resize(board.contracts.size());
  page.rowByCode.clear();
  page.rowByCode.reserve(board.contracts.size());
  page.dirty.clear();
  page.isDirty.assign(board.contracts.size(), 0);
  for (std::size_t r = 0; r < board.contracts.size(); ++r) {
    const Contract& c = board.contracts[r];
    Row& row = page.rows[r];
    row.quote.assign(c.quote, true);
    row.quote.code = c.code;
    row.quote.name = c.name;
    auto market = board.map.find(c.code);
    row.precision = market != board.map.end() ? marketRulesFor(market->second.marketCode).precision
                                              : kRulesForUnknownCode.precision;
    row.cellsValid = false;
    page.rowByCode.emplace(c.code, r);
  }
}

void QuoteBoard::refreshBoard(const std::string& boardName) {
  // The current page is remembered by name so that it survives the reordering in syncPages.
  std::string currentName = m_current >= 0 ? m_pages[static_cast<std::size_t>(m_current)].name : std::string();
  std::optional<std::size_t> lastCreated;
  syncPages(m_store.boardNames(), lastCreated);
  m_layoutSeen = m_store.layoutVersion();

  int current = -1;
  if (auto kept = pageIndex(currentName)) current = static_cast<int>(*kept);
  if (current < 0 && !m_pages.empty()) current = 0;
  // The last page created in this sync becomes current only when the crude oil board is the one
  // refreshed. m_preferred, when it names an existing page, overrides every choice above.
  if (boardName == kCrudeOilBoard && lastCreated) current = static_cast<int>(*lastCreated);
  if (auto preferred = m_preferred.empty() ? std::nullopt : pageIndex(m_preferred)) {
    current = static_cast<int>(*preferred);
  }
  bool currentMoved = current != m_current;
  m_current = current;
  // The view hears of the current page only when it changed or a page was created.
  if (m_view && (currentMoved || lastCreated)) m_view->setCurrentPage(m_current);

  auto index = pageIndex(boardName);
  auto board = m_store.copyBoard(boardName);
  if (!index || !board) return;
  Page& page = m_pages[*index];
  fillPage(page, *board);
  // The selection is found again by the remembered name, because rows may have moved; no match
  // leaves the page with no selection.
  bool hadSelection = page.selectedRow >= 0;
  if (hadSelection) {
    page.selectedRow = -1;
    for (std::size_t r = 0; r < page.rows.size(); ++r) {
      if (page.rows[r].quote.name == page.selectedName) {
        page.selectedRow = static_cast<int>(r);
        break;
      }
    }
  }
  if (m_view) {
    m_view->pageReset(*index);
    m_view->showSelection(*index, page.selectedRow, false);
  }
  // The panel hears of the selection again (new prices, or cleared); a page
  // without one tells nobody.
  if (hadSelection && static_cast<int>(*index) == m_current) selectionChanged();
}

std::optional<std::size_t> QuoteBoard::findRow(std::size_t page, const std::size_t* hint,
                                               const std::string& code) const {
  const Page& p = m_pages[page];
  // The hint is used only when that row still holds the code; otherwise the code map is searched.
  if (hint && *hint < p.rows.size() && p.rows[*hint].quote.code == code) return *hint;
  auto it = p.rowByCode.find(code);
  if (it == p.rowByCode.end()) return std::nullopt;
  return it->second;
}

void QuoteBoard::markQuote(std::size_t page, std::size_t row, const QuoteMessage& message) {
  Page& p = m_pages[page];
  Row& r = p.rows[row];
  // A new quote with no name keeps the row's old name.
  std::string name = std::move(r.quote.name);
  r.quote.assign(message.latest, message.stale != 1);
  if (r.quote.name.empty()) r.quote.name = std::move(name);
  // isDirty keeps each row in dirty at most once, however many quotes arrive before flush.
  if (!p.isDirty[row]) {
    p.isDirty[row] = 1;
    p.dirty.push_back(row);
  }
}

void QuoteBoard::quoteArrived(const QuoteMessage& message, const QuoteUpdateResult& rows) {
  const std::string& code = message.latest.code;
  ++m_quotesRecorded;
  // When the store's layout matches the pages, the touched board and row are used directly, and
  // board indexes past the last page are skipped.
  if (rows.layout == m_layoutSeen) {
    for (const BoardRow& at : rows.touched()) {
      if (at.board >= m_pages.size()) continue;
      if (auto row = findRow(at.board, &at.row, code)) markQuote(at.board, *row, message);
    }
    return;
  }
  // The pages lag the store (a merge not yet shown): the first page holding
  // the code and 我的板块, by code.
  bool firstDone = false;
  for (std::size_t p = 0; p < m_pages.size(); ++p) {
    bool watchlist = m_pages[p].name == kWatchlistBoard;
    if (firstDone && !watchlist) continue;
    if (auto row = findRow(p, nullptr, code)) {
      markQuote(p, *row, message);
      if (!watchlist) firstDone = true;
    }
  }
}

bool QuoteBoard::flush() {
  bool any = false;
  bool selectedChanged = false;
  for (std::size_t p = 0; p < m_pages.size(); ++p) {
    Page& page = m_pages[p];
    if (page.dirty.empty()) continue;
    // The lowest and highest dirty rows give a single range for rowsChanged; rowsFlushed gets the
    // exact rows.
    auto [low, high] = std::minmax_element(page.dirty.begin(), page.dirty.end());
    std::size_t first = *low;
    std::size_t last = *high;
    for (std::size_t r : page.dirty) {
      page.rows[r].cellsValid = false;
      page.isDirty[r] = 0;
      if (static_cast<int>(p) == m_current && static_cast<int>(r) == page.selectedRow) selectedChanged = true;
    }
    m_rowsFlushed += page.dirty.size();
    any = true;
    if (m_view) {
      m_view->rowsChanged(p, first, last);
      m_view->rowsFlushed(p, page.dirty);
    }
    page.dirty.clear();
  }
  // Reported once per flush, after all pages, however many quotes touched the selected row.
  if (selectedChanged) selectionChanged();
  return any;
}

// Formats on demand and caches the result until flush or fillPage invalidates the row. The members
// written here must be mutable, because the row is reached through a const reference.
const BoardRowCells& QuoteBoard::cells(std::size_t page, std::size_t row) const {
  const Row& r = m_pages.at(page).rows.at(row);
  if (!r.cellsValid) {
    r.cells = boardRowCells(row, r.quote, r.precision);
    r.cellsValid = true;
  }
  return r.cells;
}

std::uint32_t QuoteBoard::changedColumns(std::size_t page, std::size_t row) const {
  const Row& r = m_pages.at(page).rows.at(row);
  // Diffs against the cells left from the last format, so calling cells first on an invalid row
  // makes this report no change. Bit c stands for column c; for example, a difference only in
  // column 3 returns 8.
  if (r.cellsValid) return 0;
  BoardRowCells now = boardRowCells(row, r.quote, r.precision);
  std::uint32_t changed = 0;
  for (std::size_t c = 0; c < now.size(); ++c) {
    const BoardCell& was = r.cells[c];
    // An empty cell shows no colour.
    bool same = now[c].text == was.text && (now[c].text.empty() || now[c].colour == was.colour);
    if (!same) changed |= 1u << c;
  }
  r.cells = std::move(now);
  r.cellsValid = true;
  return changed;
}

void QuoteBoard::setCurrentPage(int page) {
  // -1 is allowed and means no current page. Clearing m_preferred lets this choice stand on later
  // refreshes.
  if (page < -1 || page >= static_cast<int>(m_pages.size())) return;
  m_current = page;
  m_preferred.clear();
  updatePollingSet();
}

std::optional<std::string> QuoteBoard::selectedCode() const {
  if (m_current < 0) return std::nullopt;
  const Page& page = m_pages[static_cast<std::size_t>(m_current)];
  if (page.selectedRow < 0 || page.selectedRow >= static_cast<int>(page.rows.size())) return std::nullopt;
  return page.rows[static_cast<std::size_t>(page.selectedRow)].quote.code;
}

void QuoteBoard::rowSelected(std::size_t page, int row) {
  if (page >= m_pages.size()) return;
  Page& p = m_pages[page];
  // Rows past the end and negative rows both become -1. The name is kept so that refreshBoard can
  // find the row again.
  if (row >= static_cast<int>(p.rows.size())) row = -1;
  p.selectedRow = row < 0 ? -1 : row;
  if (p.selectedRow >= 0) p.selectedName = p.rows[static_cast<std::size_t>(row)].quote.name;
  if (static_cast<int>(page) == m_current) selectionChanged();
}

void QuoteBoard::selectionChanged() {
  auto code = selectedCode();
  // An empty text tells the hook that nothing is selected.
  if (m_hooks.selectionChanged) m_hooks.selectionChanged(code.value_or(std::string()));
  if (!m_hooks.chartButtons || m_current < 0) return;
  const std::string& board = m_pages[static_cast<std::size_t>(m_current)].name;
  std::optional<std::string> market;
  if (code) {
    // The market code is looked up only for a selected contract; without one, chartPeriodButtons
    // gets no market.
    if (auto info = m_store.findMarketInfo(*code)) market = info->marketCode;
  }
  m_hooks.chartButtons(chartPeriodButtons(board, market));
}

void QuoteBoard::rowActivated() {
  m_hub.send(Msg::ChartRequest);
}

void QuoteBoard::functionKey(int number) {
  if (number < 1 || number > 7) return;
  // F1 to F7 become consecutive messages starting at BoardKeyF1; for example, 3 sends BoardKeyF1
  // plus 2.
  m_hub.send(static_cast<Msg>(platform::toInt(Msg::BoardKeyF1) + number - 1));
}

BoardContextMenu QuoteBoard::contextMenu() const {
  if (!selectedCode()) return {};
  bool onWatchlist = m_pages[static_cast<std::size_t>(m_current)].name == kWatchlistBoard;
  // The two flags are always opposite, set by whether the current page is the watchlist.
  return {!onWatchlist, onWatchlist};
}

bool QuoteBoard::addSelectedToWatchlist() {
  auto code = selectedCode();
  return contextMenu().canAdd && code && addToWatchlist(*code);
}

bool QuoteBoard::removeSelectedFromWatchlist() {
  auto code = selectedCode();
  return contextMenu().canRemove && code && removeFromWatchlist(*code);
}

bool QuoteBoard::addToWatchlist(const std::string& code) {
  if (!m_store.addToWatchlist(code)) return false;
  refreshBoard(std::string(kWatchlistBoard));
  return true;
}

bool QuoteBoard::removeFromWatchlist(const std::string& code) {
  const std::string watchlist(kWatchlistBoard);
  if (!m_store.boardContains(watchlist, code)) return false;
  m_store.removeFromBoard(watchlist, code);
  refreshBoard(watchlist);
  return true;
}

bool QuoteBoard::selectContract(const std::string& code) {
  // Pages are tried in order, so the first page holding the code wins. Unlike setCurrentPage, this
  // keeps m_preferred.
  for (std::size_t p = 0; p < m_pages.size(); ++p) {
    Page& page = m_pages[p];
    auto it = page.rowByCode.find(code);
    if (it == page.rowByCode.end()) continue;
    m_current = static_cast<int>(p);
    page.selectedRow = static_cast<int>(it->second);
    page.selectedName = page.rows[it->second].quote.name;
    if (m_view) {
      m_view->setCurrentPage(m_current);
      m_view->showSelection(p, page.selectedRow, true);
    }
    selectionChanged();
    updatePollingSet();
    return true;
  }
  return false;
}

std::vector<std::string> QuoteBoard::updatePollingSet() {
  std::vector<std::string> visible;
  auto shares = pageIndex(std::string(kAShareBoard));
  auto isShare = [&](const std::string& code) { return shares && m_pages[*shares].rowByCode.contains(code); };
  if (m_view && m_current >= 0) {
    const Page& page = m_pages[static_cast<std::size_t>(m_current)];
    bool onShares = page.name == kAShareBoard;
    // Visible rows count only on the A-share and watchlist pages, and on the watchlist only for
    // codes also on the A-share page.
    if (onShares || page.name == kWatchlistBoard) {
      auto rows = m_view->visibleRows(static_cast<std::size_t>(m_current));
      std::size_t end = std::min(page.rows.size(), rows.first + rows.count);
      for (std::size_t r = rows.first; r < end; ++r) {
        const std::string& code = page.rows[r].quote.code;
        if (onShares || isShare(code)) visible.push_back(code);
      }
    }
  }
  std::vector<std::string> held;
  if (m_hooks.heldPositionCodes) {
    for (auto& code : m_hooks.heldPositionCodes()) {
      if (isShare(code)) held.push_back(std::move(code));
    }
  }
  std::sort(visible.begin(), visible.end());
  std::sort(held.begin(), held.end());
  std::vector<std::string> codes;
  std::set_union(visible.begin(), visible.end(), held.begin(), held.end(), std::back_inserter(codes));
  // set_union keeps a code as often as it repeats within a single list, so unique removes the
  // repeats that remain.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  // The hook is never called with an empty set, but the codes are returned either way.
  if (!codes.empty() && m_hooks.realtimeCodes) m_hooks.realtimeCodes(codes);
  return codes;
}

}  // namespace velmora::market
