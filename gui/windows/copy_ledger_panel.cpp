/*
 * Shows the copy ledger as a table and exports it as an audit CSV. refresh re-reads all rows every
 * 500 ms and writes them newest first, formatting each through copyLedgerCells and colouring the
 * state column by copyStateColor. The context menu opens exportCopies, which asks for a day range
 * and a file; exportTo then hands the rows, the customer-order store, the days and the names to
 * exportCopyAudit and turns its result into a message for the operator. setLedger swaps the source
 * and redraws.
 */
#include "gui/windows/copy_ledger_panel.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

#include "client/replenish/copy_audit.h"
#include "client/replenish/copy_ledger.h"
#include "gui/controls/core_text.h"
#include "gui/controls/message_box.h"
#include "gui/controls/theme.h"
#include "gui/windows/table_cell.h"

namespace velmora::ui {

namespace {

// Index of the state column among the cells copyLedgerCells returns.
constexpr int kStateColumn = 3;
// Starting widths of the first twelve columns, in column order; the last column also stretches to
// the panel's edge.
constexpr int kWidths[] = {60, 80, 60, 64, 60, 40, 40, 80, 40, 40, 100, 200};

QString q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QColor copyStateColor(const QString& state) {
  if (state == "done") return theme::kFall;
  if (state == "failed") return theme::kRise;
  if (state == "guarded") return theme::kAccent;
  if (state == "shadow") return theme::kDimText;
  if (state == "replaced") return QColor(120, 170, 255);
  // Any state string not matched above also gets the normal text colour.
  return theme::kText;  // planned, sent, working
}

CopyLedgerPanel::CopyLedgerPanel(replenish::CopyLedger* ledger, replenish::CopyLedgerNames names,
                                 store::CDBOrder* customerOrders, QWidget* parent)
    : QWidget(parent), m_ledger(ledger), m_names(std::move(names)), m_customerOrders(customerOrders) {
  QStringList headers;
  // Headers come from the shared ledger column list through coreText, so the table's column count
  // follows that list.
  for (const char* column : replenish::kCopyLedgerColumns) headers << coreText(std::string(column));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_list = new QTableWidget(0, static_cast<int>(headers.size()), this);
  m_list->setObjectName("copyLedgerList");
  m_list->setHorizontalHeaderLabels(headers);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(tr("导出复制记录..."), this, &CopyLedgerPanel::exportCopies);
    // The click position is relative to the viewport, so it is mapped from there to open the menu
    // under the cursor.
    menu.exec(m_list->viewport()->mapToGlobal(at));
  });
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->verticalHeader()->setVisible(false);
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->verticalHeader()->setDefaultSectionSize(20);
  for (int c = 0; c < static_cast<int>(std::size(kWidths)); ++c) m_list->setColumnWidth(c, kWidths[c]);
  layout->addWidget(m_list);
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &CopyLedgerPanel::refresh);
  m_timer->start(500);
  refresh();
}

bool CopyLedgerPanel::exportTo(const QString& path, const desk::CalendarDay& first, const desk::CalendarDay& last,
                               QString* message) {
  std::vector<store::CopyRecord> rows;
  // A null ledger exports an empty row list; which rows land in the file is decided by
  // exportCopyAudit from the day range.
  if (m_ledger) rows = m_ledger->rows();
  std::string error;
  std::size_t written = 0;
  bool ok =
      replenish::exportCopyAudit(path.toStdString(), rows, m_customerOrders, first, last, m_names, &error, &written);
  // On success the message counts the rows written; on failure it carries the error text from
  // exportCopyAudit.
  if (message) {
    *message = ok ? tr("已导出 %1 条复制记录。").arg(written) : tr("导出失败：") + q(error);
  }
  return ok;
}

void CopyLedgerPanel::exportCopies() {
  QDialog ask(this);
  ask.setWindowTitle(tr("导出复制记录"));
  // Both days start at today, so accepting at once exports today's copies.
  auto* from = new QDateEdit(QDate::currentDate(), &ask);
  auto* to = new QDateEdit(QDate::currentDate(), &ask);
  for (auto* edit : {from, to}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
  connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  auto* form = new QFormLayout(&ask);
  form->addRow(tr("起始日期："), from);
  form->addRow(tr("结束日期："), to);
  form->addRow(buttons);
  // Cancelling the day dialog ends here without asking for a file.
  if (ask.exec() != QDialog::Accepted) return;
  QString path =
      QFileDialog::getSaveFileName(this, tr("导出复制记录"), tr("复制记录.csv"), QStringLiteral("CSV (*.csv)"));
  // An empty path means the file dialog was cancelled; nothing is written.
  if (path.isEmpty()) return;
  auto day = [](const QDate& d) { return desk::CalendarDay{d.year(), d.month(), d.day()}; };
  QString message;
  exportTo(path, day(from->date()), day(to->date()), &message);
  // The message is shown in a plain OK box whether the export succeeded or failed.
  showOkBox(this, message);
}

void CopyLedgerPanel::setLedger(replenish::CopyLedger* ledger) {
  m_ledger = ledger;
  refresh();
}

void CopyLedgerPanel::refresh() {
  std::vector<store::CopyRecord> rows;
  if (m_ledger) rows = m_ledger->rows();
  // The row count is set before the loop so every cell position exists; a null ledger shrinks the
  // table to no rows.
  m_list->setRowCount(static_cast<int>(rows.size()));
  int at = 0;
  // Walks the rows backwards, so the last row the ledger returns lands in table row 0.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it, ++at) {
    const auto& r = *it;
    auto cells = replenish::copyLedgerCells(r, m_names);
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      auto* item = tableCell(m_list, at, c);
      item->setText(q(cells[static_cast<std::size_t>(c)]));
      // Only the state column is coloured, and its colour comes from the raw state string, not
      // from the displayed cell text.
      item->setForeground(c == kStateColumn ? copyStateColor(q(r.state)) : theme::kText);
    }
  }
}

}  // namespace velmora::ui
