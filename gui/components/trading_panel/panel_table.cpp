/*
 * Sets up a read-only list view: whole-row single selection, no editing, alternating colours, no
 * grid or wrapping, hidden row numbers, fixed 20-pixel rows and user-resizable columns with the
 * last one stretched.
 */
#include "gui/components/trading_panel/panel_table.h"

#include <QHeaderView>

#include "gui/controls/theme.h"

namespace velmora::components {

PanelTable::PanelTable(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  setShowGrid(false);
  setWordWrap(false);
  setFont(ui::theme::songTi(9));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setFixedHeight(22);
}

// Widths are applied from column 0 in order; columns past the end of the list keep their current
// widths.
void PanelTable::setColumnWidths(std::initializer_list<int> widths) {
  int column = 0;
  for (int w : widths) setColumnWidth(column++, w);
}

}  // namespace velmora::components
