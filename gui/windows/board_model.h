#pragma once

#include <QAbstractTableModel>

#include "client/market/quote_board.h"

namespace velmora::ui {

// One board page as a table: the QuoteBoard's rows, 16 columns, the board's
// texts and colours on black. Cells are read from the board when painted;
// a flush arrives as one dataChanged range. GUI thread.
class BoardModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  BoardModel(const market::QuoteBoard& board, std::size_t page, QObject* parent = nullptr);

  // Tabs inserted or removed before this page move it.
  void setPage(std::size_t page) { m_page = page; }
  std::size_t page() const { return m_page; }

  void reset();
  void rowsChanged(std::size_t first, std::size_t last);
  void cellChanged(std::size_t row, std::size_t column);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // What a column header's figure means (its tooltip).
  static QString columnTip(int column);

 private:
  const market::QuoteBoard& m_board;
  std::size_t m_page;
  int m_rows = 0;
};

QColor cellColour(market::CellColour colour);

}  // namespace velmora::ui
