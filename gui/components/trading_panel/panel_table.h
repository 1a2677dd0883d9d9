#pragma once

#include <QTableView>
#include <initializer_list>

namespace velmora::components {

// The dark, dense table of the panel's lists: one row per line, fixed row
// height (so that thousands of rows lay out at once), whole-row selection.
// Widths are the starting widths of the columns; the last one stretches.
class PanelTable final : public QTableView {
  Q_OBJECT
 public:
  explicit PanelTable(QWidget* parent = nullptr);
  void setColumnWidths(std::initializer_list<int> widths);
};

}  // namespace velmora::components
