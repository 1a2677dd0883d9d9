/*
 * Shows QuoteBoard pages as tabs, each a BoardTable with its own BoardModel. m_tables and m_models
 * run in parallel: an index in them is the tab index and the model's page. Changes the board
 * drives (insert, remove, select, reset) run under a Driving guard that raises m_driving, so the
 * Qt signals they cause are not sent back to the board as user actions. User actions such as tab
 * changes, selection, double-clicks, F-keys, scrolling and the context menu are forwarded to the
 * board. Header states are kept per board name: they outlive a removed page and are restored when
 * the page returns.
 */
#include "gui/windows/board_tabs.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include "client/market/board_csv.h"
#include "gui/controls/core_text.h"
#include "gui/windows/board_cell_delegate.h"
#include "gui/windows/board_model.h"

namespace velmora::ui {

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Counts nesting with a scoped guard: the constructor raises the shared counter and the destructor
// lowers it, also on early returns, so m_driving is non-zero exactly while some driven change is
// in progress.
class Driving {
 public:
  explicit Driving(int& count) : m_count(count) { ++m_count; }
  ~Driving() { --m_count; }
  Driving(const Driving&) = delete;
  Driving& operator=(const Driving&) = delete;

 private:
  int& m_count;
};

}  // namespace

BoardTable::BoardTable(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setItemDelegate(new BoardCellDelegate(this));
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(BoardTabs::kRowHeight);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setStretchLastSection(false);
}

// F1 to F7 become function keys 1 to 7 (F3 gives 3). Return and Enter are swallowed so the view
// does nothing with them. Letters and digits without Ctrl or Alt are offered to the search first
// and reach the normal handling only if the search leaves the event ignored.
void BoardTable::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F7) {
    emit functionKey(key - Qt::Key_F1 + 1);
    event->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
    return;
  }
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
      ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))) {
    emit searchKey(event);
    if (event->isAccepted()) return;
  }
  QTableView::keyPressEvent(event);
}

// Tab changes reach the board only when m_driving is zero, that is, when the user made them.
BoardTabs::BoardTabs(market::QuoteBoard& board, QWidget* parent) : QTabWidget(parent), m_board(board) {
  setObjectName("boardTabs");
  setDocumentMode(true);
  setUsesScrollButtons(true);
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    if (m_driving == 0) m_board.setCurrentPage(index);
  });
}

BoardTabs::~BoardTabs() = default;

BoardTable* BoardTabs::table(int page) const {
  return page >= 0 && page < static_cast<int>(m_tables.size()) ? m_tables[static_cast<std::size_t>(page)] : nullptr;
}

BoardModel* BoardTabs::model(int page) const {
  return page >= 0 && page < static_cast<int>(m_models.size()) ? m_models[static_cast<std::size_t>(page)] : nullptr;
}

int BoardTabs::pageOf(const BoardTable* table) const {
  for (std::size_t i = 0; i < m_tables.size(); ++i) {
    if (m_tables[i] == table) return static_cast<int>(i);
  }
  return -1;
}

void BoardTabs::renumber() {
  for (std::size_t i = 0; i < m_models.size(); ++i) m_models[i]->setPage(i);
}

void BoardTabs::insertPage(std::size_t index, const std::string& boardName) {
  // The guard covers insertTab below, whose currentChanged signal must not be taken for a user's
  // choice.
  Driving driving(m_driving);
  // An index past the end appends.
  index = std::min(index, m_tables.size());
  auto* table = new BoardTable;
  // The "board:" prefix plus the board's own name is what boardKey reads back as the key for
  // header states.
  table->setObjectName(QStringLiteral("board:") + fromUtf8(boardName));
  // The model is a child of its table and is deleted with it.
  auto* model = new BoardModel(m_board, index, table);
  table->setModel(model);
  auto* header = table->horizontalHeader();
  // Default widths come first; a saved header state for the same board then overrides widths and
  // column order.
  for (std::size_t c = 0; c < market::kBoardColumnCount; ++c) {
    header->resizeSection(static_cast<int>(c), market::kBoardColumns[c].width);
  }
  if (auto saved = m_headerStates.find(fromUtf8(boardName)); saved != m_headerStates.end()) {
    header->restoreState(*saved);
  }

  connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, table] {
    if (m_driving == 0) userSelected(table);
  });
  connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& clicked) {
    if (clicked.isValid()) m_board.rowActivated();
  });
  connect(table, &QWidget::customContextMenuRequested, this,
          [this, table](const QPoint& at) { showContextMenu(table, at); });
  connect(table, &BoardTable::functionKey, this, [this](int number) { m_board.functionKey(number); });
  connect(table, &BoardTable::searchKey, this, [this](QKeyEvent* event) {
    if (m_searchKey && m_searchKey(event)) {
      event->accept();
    } else {
      event->ignore();
    }
  });
  // Scrolling the current page asks the board to update its polling set; scrolling another page,
  // or a scroll caused by the board, does not.
  connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, table] {
    if (m_driving == 0 && pageOf(table) == m_board.currentPage()) m_board.updatePollingSet();
  });

  // Both vectors are updated before renumbering, so every model after the insertion point gets its
  // new page index before the tab appears.
  m_tables.insert(m_tables.begin() + static_cast<std::ptrdiff_t>(index), table);
  m_models.insert(m_models.begin() + static_cast<std::ptrdiff_t>(index), model);
  renumber();
  insertTab(static_cast<int>(index), table, coreText(boardName));
}

// The board's own name, whatever language its tab shows.
QString BoardTabs::boardKey(const BoardTable* table) {
  // Drops the 6-character "board:" prefix, so "board:X" gives "X".
  return table->objectName().mid(static_cast<qsizetype>(std::char_traits<char>::length("board:")));
}

void BoardTabs::removePage(std::size_t index) {
  if (index >= m_tables.size()) return;
  Driving driving(m_driving);
  BoardTable* table = m_tables[index];
  // The header state is saved before the tab goes, so re-inserting the same board restores its
  // columns.
  m_headerStates[boardKey(table)] = table->horizontalHeader()->saveState();
  removeTab(static_cast<int>(index));
  m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(index));
  m_models.erase(m_models.begin() + static_cast<std::ptrdiff_t>(index));
  renumber();
  // The table and its model are deleted later from the event loop rather than at once.
  table->deleteLater();
}

void BoardTabs::setCurrentPage(int index) {
  Driving driving(m_driving);
  if (index >= 0 && index < count()) setCurrentIndex(index);
}

void BoardTabs::pageReset(std::size_t page) {
  if (page >= m_models.size()) return;
  Driving driving(m_driving);
  m_models[page]->reset();
}

void BoardTabs::rowsChanged(std::size_t /*page*/, std::size_t /*first*/, std::size_t /*last*/) {
  // rowsFlushed() names the rows: one range over a whole page would repaint
  // every row on screen for a single moved one.
}

// Only rows currently on screen in a visible table are refreshed; the others are read when they
// are painted. If the last viewport pixel falls below the final row, bottom becomes the last row.
void BoardTabs::rowsFlushed(std::size_t page, std::span<const std::size_t> rows) {
  if (page >= m_tables.size()) return;
  BoardTable* table = m_tables[page];
  // Rows out of sight are read afresh when they come into view.
  if (!table->isVisible()) return;
  int top = table->rowAt(0);
  if (top < 0) return;
  int bottom = table->rowAt(table->viewport()->height() - 1);
  if (bottom < 0) bottom = table->model()->rowCount() - 1;
  for (std::size_t r : rows) {
    if (r < static_cast<std::size_t>(top) || r > static_cast<std::size_t>(bottom)) continue;
    // Cell by cell: a quote moves a few columns of its row.
    std::uint32_t changed = m_board.changedColumns(page, r);
    // changedColumns is a bit mask with bit c for column c. Example: 0b101 refreshes columns 0 and
    // 2 only.
    for (std::size_t c = 0; changed != 0; ++c, changed >>= 1) {
      if ((changed & 1u) != 0) m_models[page]->cellChanged(r, c);
    }
  }
}

void BoardTabs::showSelection(std::size_t page, int row, bool scrollTo) {
  if (page >= m_tables.size()) return;
  Driving driving(m_driving);
  BoardTable* table = m_tables[page];
  // A negative row clears the selection; otherwise the row is selected, and with scrollTo it is
  // brought into view and given focus.
  if (row < 0) {
    table->clearSelection();
    return;
  }
  table->selectRow(row);
  if (scrollTo) {
    table->scrollTo(table->model()->index(row, 0));
    table->setFocus();
  }
}

market::IBoardView::VisibleRows BoardTabs::visibleRows(std::size_t page) const {
  if (page >= m_tables.size()) return {};
  const BoardTable* table = m_tables[page];
  int top = table->rowAt(0);
  int height = table->viewport()->height();
  // Rounds up and keeps at least 1. Example: a viewport two and a half rows high gives 3; with no
  // visible row, top is 0.
  auto fit = static_cast<std::size_t>(std::max(1, (height + kRowHeight - 1) / kRowHeight));
  return {top < 0 ? 0 : static_cast<std::size_t>(top), fit};
}

void BoardTabs::userSelected(BoardTable* table) {
  int page = pageOf(table);
  if (page < 0) return;
  auto rows = table->selectionModel()->selectedRows();
  // An empty selection is reported as row -1.
  m_board.rowSelected(static_cast<std::size_t>(page), rows.isEmpty() ? -1 : rows.first().row());
}

void BoardTabs::showContextMenu(BoardTable* table, const QPoint& at) {
  int page = pageOf(table);
  if (page < 0) return;
  // A right-click outside any row clears the selection first, so the board's menu state describes
  // no row.
  if (!table->indexAt(at).isValid()) {
    table->clearSelection();
    m_board.rowSelected(static_cast<std::size_t>(page), -1);
  }
  auto state = m_board.contextMenu();
  QMenu menu(this);
  QAction* add = menu.addAction(QString::fromUtf8(market::QuoteBoard::kMenuAddText));
  QAction* remove = menu.addAction(QString::fromUtf8(market::QuoteBoard::kMenuRemoveText));
  menu.addSeparator();
  QAction* exportCsvAction = menu.addAction(tr("导出CSV…"));
  add->setEnabled(state.canAdd);
  remove->setEnabled(state.canRemove);
  QAction* chosen = menu.exec(table->viewport()->mapToGlobal(at));
  if (chosen == add) {
    m_board.addSelectedToWatchlist();
  } else if (chosen == remove) {
    m_board.removeSelectedFromWatchlist();
  } else if (chosen == exportCsvAction) {
    // Suggests the tab's title plus ".csv" in the user's home directory; a cancelled file dialog
    // returns an empty path and nothing is written.
    QString suggested = QDir::home().filePath(tabText(page) + QStringLiteral(".csv"));
    QString path = QFileDialog::getSaveFileName(this, tr("导出CSV"), suggested, QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) exportCsv(page, path);
  }
}

std::string BoardTabs::csv(int page) const {
  const BoardTable* t = table(page);
  if (t == nullptr) return {};
  std::vector<std::size_t> columns;
  const auto* header = t->horizontalHeader();
  // Columns go in visual order and hidden ones are skipped. Example: if column 3 was dragged to
  // the front, the CSV starts with column 3, then 0, 1, 2.
  for (int visual = 0; visual < header->count(); ++visual) {
    int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical)) columns.push_back(static_cast<std::size_t>(logical));
  }
  return market::boardCsv(m_board, static_cast<std::size_t>(page), columns);
}

bool BoardTabs::exportCsv(int page, const QString& path) const {
  QFile file(path);
  // The CSV is built only after the file opens. It returns false when opening fails or fewer bytes
  // are written than the text holds; a page with no table writes an empty file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  std::string text = csv(page);
  return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

void BoardTabs::setHeaderStates(const QMap<QString, QByteArray>& states) {
  // Replaces the remembered states and applies them to the tables already shown; a table without
  // an entry keeps its current header.
  m_headerStates = states;
  for (std::size_t i = 0; i < m_tables.size(); ++i) {
    if (auto saved = states.find(boardKey(m_tables[i])); saved != states.end()) {
      m_tables[i]->horizontalHeader()->restoreState(*saved);
    }
  }
}

QMap<QString, QByteArray> BoardTabs::headerStates() const {
  // Starts from the remembered states, so removed pages keep their entries, then overwrites them
  // with the live state of each table shown.
  QMap<QString, QByteArray> states = m_headerStates;
  for (std::size_t i = 0; i < m_tables.size(); ++i) {
    states[boardKey(m_tables[i])] = m_tables[i]->horizontalHeader()->saveState();
  }
  return states;
}

}  // namespace velmora::ui
