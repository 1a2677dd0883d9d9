#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace velmora::market {

// The tabs of the quote board as QuoteBoard drives them. The Qt board, the
// headless client and the tests implement it. GUI thread. Pages are
// addressed by tab index; the view reads rows back from the QuoteBoard.
class IBoardView {
 public:
  virtual ~IBoardView() = default;

  virtual void insertPage(std::size_t index, const std::string& boardName) = 0;
  virtual void removePage(std::size_t index) = 0;
  // -1: no current page.
  virtual void setCurrentPage(int index) = 0;
  // Every row of the page changed, and perhaps their number.
  virtual void pageReset(std::size_t page) = 0;
  // Rows first..last (inclusive) of the page changed: one range per flush.
  virtual void rowsChanged(std::size_t page, std::size_t first, std::size_t last) = 0;
  // The rows of that flush one by one (the headless client prints them).
  virtual void rowsFlushed(std::size_t /*page*/, std::span<const std::size_t> /*rows*/) {}
  // Selects the row (-1 clears the selection); `scrollTo` brings it into view.
  virtual void showSelection(std::size_t page, int row, bool scrollTo) = 0;

  struct VisibleRows {
    std::size_t first = 0;
    std::size_t count = 0;
  };
  // The first visible row and how many rows fit on a page.
  virtual VisibleRows visibleRows(std::size_t page) const = 0;
};

}  // namespace velmora::market
