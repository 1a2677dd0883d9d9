#pragma once

#include <QByteArray>
#include <QMap>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <vector>

#include "client/market/i_board_view.h"
#include "client/market/quote_board.h"

namespace velmora::ui {

class BoardModel;

// One board page: the list of a board, black, rows of 20 pixels. Keys: F1-F7
// go to the board, Enter is swallowed, a letter or digit asks for the search.
class BoardTable final : public QTableView {
  Q_OBJECT
 public:
  explicit BoardTable(QWidget* parent = nullptr);

 signals:
  void functionKey(int number);
  void searchKey(QKeyEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The quote board of the main window: one tab per board in the store's rank
// order, one BoardModel per tab over the QuoteBoard's rows; the context menu
// "加入我的板块" / "删除" / "导出CSV…". A thin view: every decision is the
// QuoteBoard's. GUI thread.
class BoardTabs final : public QTabWidget, public market::IBoardView {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 20;

  explicit BoardTabs(market::QuoteBoard& board, QWidget* parent = nullptr);
  ~BoardTabs() override;

  // A letter or digit typed on a page (the search window opens).
  void setSearchKeyHandler(std::function<bool(QKeyEvent*)> handler) { m_searchKey = std::move(handler); }

  BoardTable* table(int page) const;
  BoardModel* model(int page) const;

  // Column widths and order per board name, as the header saves them.
  QMap<QString, QByteArray> headerStates() const;
  // Restores them on the pages shown and on pages still to come.
  void setHeaderStates(const QMap<QString, QByteArray>& states);

  // The CSV of a page, as the context menu writes it (visible columns in
  // the order shown).
  std::string csv(int page) const;
  bool exportCsv(int page, const QString& path) const;

  // IBoardView
  void insertPage(std::size_t index, const std::string& boardName) override;
  void removePage(std::size_t index) override;
  void setCurrentPage(int index) override;
  void pageReset(std::size_t page) override;
  void rowsChanged(std::size_t page, std::size_t first, std::size_t last) override;
  void rowsFlushed(std::size_t page, std::span<const std::size_t> rows) override;
  void showSelection(std::size_t page, int row, bool scrollTo) override;
  VisibleRows visibleRows(std::size_t page) const override;

 private:
  void showContextMenu(BoardTable* table, const QPoint& at);
  void userSelected(BoardTable* table);
  int pageOf(const BoardTable* table) const;
  static QString boardKey(const BoardTable* table);
  void renumber();

  market::QuoteBoard& m_board;
  std::vector<BoardTable*> m_tables;
  std::vector<BoardModel*> m_models;
  QMap<QString, QByteArray> m_headerStates;
  std::function<bool(QKeyEvent*)> m_searchKey;
  int m_driving = 0;  // > 0 while the QuoteBoard changes the tabs
};

}  // namespace velmora::ui
