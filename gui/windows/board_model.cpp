/*
 * Exposes one QuoteBoard page to a Qt view as a table. The model keeps only the page index and a
 * cached row count; texts and colours are read from the board on each data() call. The row count
 * changes only through reset, inside beginResetModel and endResetModel. rowsChanged and
 * cellChanged emit dataChanged for display text and colour, clamped to the cached rows.
 */
#include "gui/windows/board_model.h"

#include <QBrush>
#include <QColor>

#include "gui/controls/core_text.h"
#include "gui/controls/drawn_number.h"

namespace velmora::ui {

// Builds a QColor from the market colour's red, green and blue values.
QColor cellColour(market::CellColour colour) {
  auto rgb = market::rgbOf(colour);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

BoardModel::BoardModel(const market::QuoteBoard& board, std::size_t page, QObject* parent)
    : QAbstractTableModel(parent), m_board(board), m_page(page) {
  // A page index past the board's page count gives an empty model rather than reading a missing
  // page.
  m_rows = m_page < m_board.pageCount() ? static_cast<int>(m_board.rowCount(m_page)) : 0;
}

void BoardModel::reset() {
  // The row count is re-read between begin and end, so views drop all their rows and then ask
  // again.
  beginResetModel();
  m_rows = m_page < m_board.pageCount() ? static_cast<int>(m_board.rowCount(m_page)) : 0;
  endResetModel();
}

void BoardModel::rowsChanged(std::size_t first, std::size_t last) {
  if (m_rows == 0) return;
  // Both ends are clamped to the last cached row. Example: with 10 rows, a range of 8 to 20 emits
  // rows 8 to 9. The m_rows == 0 test above keeps m_rows - 1 from being -1.
  int top = static_cast<int>(std::min<std::size_t>(first, static_cast<std::size_t>(m_rows - 1)));
  int bottom = static_cast<int>(std::min<std::size_t>(last, static_cast<std::size_t>(m_rows - 1)));
  emit dataChanged(index(top, 0), index(bottom, static_cast<int>(market::kBoardColumnCount) - 1),
                   {Qt::DisplayRole, Qt::ForegroundRole});
}

void BoardModel::cellChanged(std::size_t row, std::size_t column) {
  // Cells outside the cached rows or the board's columns are ignored.
  if (row >= static_cast<std::size_t>(m_rows) || column >= market::kBoardColumnCount) return;
  QModelIndex cell = index(static_cast<int>(row), static_cast<int>(column));
  emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::ForegroundRole});
}

int BoardModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : m_rows;
}

int BoardModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(market::kBoardColumnCount);
}

QVariant BoardModel::data(const QModelIndex& index, int role) const {
  // Rows at or past the cached count read as empty, even if the board already holds more before
  // the next reset.
  if (!index.isValid() || index.row() >= m_rows) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const auto& cell =
          m_board.cells(m_page, static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(index.column())];
      // The cell's UTF-8 text is converted with its explicit size and passed through drawnNumber
      // before display.
      return drawnNumber(QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size())));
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
  // Header texts come from kBoardColumns through coreText; only horizontal headers inside the
  // column count answer.
  if (role == Qt::DisplayRole)
    return coreText(std::string(market::kBoardColumns[static_cast<std::size_t>(section)].header));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  if (role == Qt::ToolTipRole) return columnTip(section);
  return {};
}

// Tooltips by column index 0 to 15; any other index gets an empty string.
QString BoardModel::columnTip(int column) {
  switch (column) {
    case 0:
      return tr("序号：行号；红色为主力合约");
    case 1:
      return tr("代码：合约代码");
    case 2:
      return tr("名称：合约名称，“(主力)”为主力合约");
    case 3:
      return tr("最新价：最近一笔成交价；高于昨收为红，低于为绿");
    case 4:
      return tr("涨跌：最新价减昨收盘价");
    case 5:
      return tr("买量：买一价上的挂单数量");
    case 6:
      return tr("买价：当前最高买入报价（买一）");
    case 7:
      return tr("卖价：当前最低卖出报价（卖一）");
    case 8:
      return tr("卖量：卖一价上的挂单数量");
    case 9:
      return tr("成交量：当日累计成交数量");
    case 10:
      return tr("现手：最近一笔成交的数量");
    case 11:
      return tr("最高价：当日最高成交价");
    case 12:
      return tr("最低价：当日最低成交价");
    case 13:
      return tr("开盘：当日第一笔成交价");
    case 14:
      return tr("幅度：涨跌占昨收盘价的百分比");
    case 15:
      return tr("昨收盘价：上一交易日的收盘价，涨跌的比较基准");
    default:
      return {};
  }
}

}  // namespace velmora::ui
