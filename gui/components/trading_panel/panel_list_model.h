#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <vector>

#include "client/desk/trade_panel_contract.h"

namespace velmora::components {

// One list of the trading panel (orders, positions, executions): rows of
// comma-separated fields, changed only by the list commands of the host.
// The row count moves only with insert, delete and clear; set-all replaces
// the texts of the rows already held, which is how the host, counting the
// rows, keeps a reload to a handful of row changes. GUI thread.
class PanelListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Column {
    QString title;
    bool number = false;  // right-aligned
  };

  explicit PanelListModel(std::vector<Column> columns, QObject* parent = nullptr);

  void apply(const desk::PanelListCommand& command);
  // Replaces every row at once (the summaries the panel computes itself).
  void setRows(QList<QStringList> rows);

  const QList<QStringList>& rows() const { return m_rows; }
  // The row's fields joined by ",", as the host reads a clicked row.
  QString rowText(int row) const;
  // Column of the side ("买"/"卖"), drawn in the rise and fall colours; -1 for none.
  void setSideColumn(int column) { m_sideColumn = column; }
  // Cells of `column` show the row's `tipColumn` field as their tooltip.
  void setTipColumn(int column, int tipColumn) {
    m_tipColumn = column;
    m_tipSource = tipColumn;
  }
  // Column of a signed figure (the floating profit): above zero in the rise
  // colour, below zero in the fall colour, as the board colours changes.
  void setSignedColumn(int column) { m_signedColumn = column; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void insertEmptyRow(int at);
  void removeRowAt(int at);
  void clearRows();
  void setRowText(int row, const QString& text);
  void setAllTexts(const QString& text);

  std::vector<Column> m_columns;
  QList<QStringList> m_rows;
  int m_sideColumn = -1;
  int m_tipColumn = -1;
  int m_tipSource = -1;
  int m_signedColumn = -1;
};

// The fields of one row text ("a,b,c").
QStringList panelFields(const QString& rowText);

}  // namespace velmora::components
