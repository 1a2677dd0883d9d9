/*
 * Holds the rows of one trading-panel list as lists of fields and exposes them as a Qt table
 * model. apply() sends each host list command to one private edit, and each edit wraps its change
 * in the matching begin/end or dataChanged signal so attached views stay in step. setRows() is the
 * bulk path for lists the panel builds itself. Row texts are split on commas on the way in and
 * joined again by rowText(). data() derives display text, alignment, side and sign colours and a
 * tooltip from the fields.
 */
#include "gui/components/trading_panel/panel_list_model.h"

#include <algorithm>

#include "gui/controls/drawn_number.h"
#include "gui/controls/theme.h"

namespace velmora::components {

namespace {

// Uses the byte count rather than a terminator, so a zero byte inside the text does not cut it
// short.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Empty parts are kept, so "a,,c" gives three fields and later columns keep their positions; an
// empty text gives one empty field.
QStringList panelFields(const QString& rowText) {
  return rowText.split(QLatin1Char(','));
}

PanelListModel::PanelListModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

// Row indices outside the list are clamped for insert and ignored for delete and set-row.
void PanelListModel::apply(const desk::PanelListCommand& command) {
  switch (command.op) {
    case desk::ListOp::Insert:
      insertEmptyRow(command.row);
      break;
    case desk::ListOp::Delete:
      removeRowAt(command.row);
      break;
    case desk::ListOp::Clear:
      clearRows();
      break;
    case desk::ListOp::SetRow:
      setRowText(command.row, fromUtf8(command.text));
      break;
    // An empty drawn text falls back to the plain text.
    case desk::ListOp::SetAll:
      // A panel that draws shows each price to its own contract's decimals.
      setAllTexts(fromUtf8(command.drawn.empty() ? command.text : command.drawn));
      break;
  }
}

// Signals a reset, so views rebuild; unlike set-all, this path can change the row count.
void PanelListModel::setRows(QList<QStringList> rows) {
  beginResetModel();
  m_rows = std::move(rows);
  endResetModel();
}

QString PanelListModel::rowText(int row) const {
  if (row < 0 || row >= m_rows.size()) return {};
  return m_rows[row].join(QLatin1Char(','));
}

void PanelListModel::insertEmptyRow(int at) {
  // Clamping moves a bad index instead of rejecting it: with 3 rows, an insert at 7 lands at 3 and
  // one at -2 lands at 0. The new row has no fields and shows blank until a set-row or set-all
  // fills it.
  at = std::clamp(at, 0, static_cast<int>(m_rows.size()));
  beginInsertRows({}, at, at);
  m_rows.insert(at, QStringList());
  endInsertRows();
}

void PanelListModel::removeRowAt(int at) {
  if (at < 0 || at >= m_rows.size()) return;
  beginRemoveRows({}, at, at);
  m_rows.removeAt(at);
  endRemoveRows();
}

void PanelListModel::clearRows() {
  // An already empty list skips the reset, so views and reset listeners are not woken for nothing.
  if (m_rows.isEmpty()) return;
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

void PanelListModel::setRowText(int row, const QString& text) {
  if (row < 0 || row >= m_rows.size()) return;
  // Only this row is reported, across all its columns.
  m_rows[row] = panelFields(text);
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void PanelListModel::setAllTexts(const QString& text) {
  // Set-all never adds or drops rows. Surplus lines are ignored and rows without a line are
  // emptied: with 3 rows and the text "a,b\nc", row 0 gets [a,b], row 1 gets [c] and row 2 gets no
  // fields.
  if (m_rows.isEmpty()) return;
  const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < m_rows.size(); ++i) {
    m_rows[i] = i < lines.size() ? panelFields(lines[i]) : QStringList();
  }
  // One dataChanged covers the whole grid instead of one per row.
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int PanelListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PanelListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant PanelListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  const QStringList& fields = m_rows[index.row()];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      // A row may be shorter than the columns; a missing field shows as an empty string.
      return column < fields.size() ? ui::drawnNumber(fields[column]) : QString();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                 (m_columns[static_cast<std::size_t>(column)].number ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole:
      // The side colour goes by the first character only, so any text starting with 买 takes kRise
      // and any starting with 卖 takes kFall.
      if (column == m_sideColumn && column < fields.size()) {
        if (fields[column].startsWith(QStringLiteral("买"))) return ui::theme::kRise;
        if (fields[column].startsWith(QStringLiteral("卖"))) return ui::theme::kFall;
      }
      if (column == m_signedColumn && column < fields.size()) {
        bool ok = false;
        // Text that is not a number, and exact zero, keep the default colour: "+12.5" gives kRise,
        // "-3" gives kFall, and neither "0.00" nor "--" is coloured.
        const double value = fields[column].toDouble(&ok);
        if (ok && value > 0) return ui::theme::kRise;
        if (ok && value < 0) return ui::theme::kFall;
      }
      return {};
    case Qt::ToolTipRole:
      // A tooltip appears only on m_tipColumn, and only when the source field exists and is not
      // empty.
      if (column == m_tipColumn && m_tipSource >= 0 && m_tipSource < fields.size() && !fields[m_tipSource].isEmpty()) {
        return fields[m_tipSource];
      }
      return {};
    default:
      return {};
  }
}

QVariant PanelListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal headers have content.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const Column& c = m_columns[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return c.title;
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) | (c.number ? Qt::AlignRight : Qt::AlignLeft));
  }
  return {};
}

}  // namespace velmora::components
