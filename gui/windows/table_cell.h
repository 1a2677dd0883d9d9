#pragma once

#include <QTableWidget>
#include <QTableWidgetItem>

namespace velmora::ui {

// The item of a cell, made on first use: lists that are rewritten in place
// keep their items (and the selection) from one refresh to the next.
inline QTableWidgetItem* tableCell(QTableWidget* table, int row, int column) {
  QTableWidgetItem* item = table->item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    table->setItem(row, column, item);
  }
  return item;
}

}  // namespace velmora::ui
