#pragma once

#include <functional>
#include <optional>
#include <string>

#include "apps/velmora-cli/cli_commands.h"
#include "client/market/contract_store.h"
#include "client/market/i_board_view.h"
#include "client/market/quote_board.h"

namespace velmora::cli {

// The quote board of the headless client: no window; the rows of the board
// named by "board follow NAME" are printed as JSON lines when a flush changes
// them (coalesced, at most once per flush per row). The polled A-share rows are
// the first 40 of a page. GUI thread.
class ConsoleBoard final : public market::IBoardView {
 public:
  static constexpr std::size_t kPageRows = 40;

  ConsoleBoard(market::QuoteBoard& board, std::function<void(const std::string&)> print)
      : m_board(board), m_print(std::move(print)) {}

  void follow(std::optional<std::string> boardName) { m_follow = std::move(boardName); }
  const std::optional<std::string>& following() const { return m_follow; }

  void insertPage(std::size_t, const std::string&) override {}
  void removePage(std::size_t) override {}
  void setCurrentPage(int) override {}
  void pageReset(std::size_t) override {}
  void rowsChanged(std::size_t, std::size_t, std::size_t) override {}
  void rowsFlushed(std::size_t page, std::span<const std::size_t> rows) override;
  void showSelection(std::size_t, int, bool) override {}
  VisibleRows visibleRows(std::size_t) const override { return {0, kPageRows}; }

 private:
  market::QuoteBoard& m_board;
  std::function<void(const std::string&)> m_print;
  std::optional<std::string> m_follow;
};

// {"board":NAME,"row":N,"code":...,"cells":[16 texts],"colours":[16 names]}
std::string boardRowJson(const market::QuoteBoard& board, std::size_t page, std::size_t row);

struct BoardCommandTarget {
  market::QuoteBoard& board;
  market::ContractStore& store;
  ConsoleBoard& view;
};

// The board commands: boards, board NAME, board follow NAME|off, board
// select CODE, board open (double click), board csv NAME FILE, tab NAME,
// watch add|del CODE, search TEXT, key F1..F7. Nothing for other commands.
std::optional<CommandOutcome> runBoardCommand(const std::string& line, BoardCommandTarget& target);

}  // namespace velmora::cli
