#include "gui/windows/board_model.h"

#include <QBrush>
#include <QColor>

namespace velmora::ui {

QColor cellColour(market::CellColour colour) {
  auto rgb = market::rgbOf(colour);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

BoardModel::BoardModel(const market::QuoteBoard& board, std::size_t page, QObject* parent)
    : QAbstractTableModel(parent), m_board(board), m_page(page) {
  m_rows = m_page < m_board.pageCount() ? static_cast<int>(m_board.rowCount(m_page)) : 0;
}

void BoardModel::reset() {
  beginResetModel();
  m_rows = m_page < m_board.pageCount() ? static_cast<int>(m_board.rowCount(m_page)) : 0;
  endResetModel();
}

void BoardModel::rowsChanged(std::size_t first, std::size_t last) {
  if (m_rows == 0) return;
  int top = static_cast<int>(std::min<std::size_t>(first, static_cast<std::size_t>(m_rows - 1)));
  int bottom = static_cast<int>(std::min<std::size_t>(last, static_cast<std::size_t>(m_rows - 1)));
  emit dataChanged(index(top, 0), index(bottom, static_cast<int>(market::kBoardColumnCount) - 1),
                   {Qt::DisplayRole, Qt::ForegroundRole});
}

int BoardModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_rows;
}

int BoardModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(market::kBoardColumnCount);
}

QVariant BoardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const auto& cell =
          m_board.cells(m_page, static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(index.column())];
      return QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
    }
    case Qt::ForegroundRole: {
      const auto& cell =
          m_board.cells(m_page, static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(index.column())];
      return QBrush(cellColour(cell.colour));
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant BoardModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(market::kBoardColumnCount)) {
    return {};
  }
  if (role == Qt::DisplayRole)
    return QString::fromUtf8(market::kBoardColumns[static_cast<std::size_t>(section)].header);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

}  // namespace velmora::ui
