/*
 * Shows computeDrift's rows for the ledger and the positions callback in a five-column table,
 * rebuilt every 500 ms, and lets the operator close one row's gap. resyncSelected reads the
 * selected row back from the table cells, asks through m_confirm and passes the signed difference
 * to the engine's placeMarket. setEngine swaps engine and ledger together and redraws at once.
 */
#include "gui/windows/copy_drift_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "client/replenish/copy_drift.h"
#include "client/replenish/copy_engine.h"
#include "client/replenish/copy_ledger.h"
#include "gui/controls/message_box.h"
#include "gui/controls/theme.h"
#include "gui/windows/table_cell.h"

namespace velmora::ui {

namespace {

// Converts with the string's explicit length, reading exactly size() bytes as UTF-8.
QString q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CopyDriftPanel::CopyDriftPanel(replenish::CopyLedger* ledger, replenish::CopyEngine* engine, Positions positions,
                               QWidget* parent)
    : QWidget(parent), m_ledger(ledger), m_engine(engine), m_positions(std::move(positions)) {
  // The default confirmation is the modal OK/Cancel box; setConfirm replaces it.
  m_confirm = [this](const QString& question) { return askOkCancelBox(this, question); };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_list = new QTableWidget(0, 5, this);
  m_list->setObjectName("copyDriftList");
  m_list->setHorizontalHeaderLabels({tr("客户"), tr("合约"), tr("应有持仓"), tr("实际持仓"), tr("偏差")});
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->verticalHeader()->setVisible(false);
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->verticalHeader()->setDefaultSectionSize(20);
  layout->addWidget(m_list);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  m_resync = new QPushButton(tr("补齐"), this);
  buttons->addWidget(m_resync);
  layout->addLayout(buttons);
  connect(m_resync, &QPushButton::clicked, this, &CopyDriftPanel::resyncSelected);
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &CopyDriftPanel::refresh);
  m_timer->start(500);
  // Fills the table at once instead of waiting for the first tick.
  refresh();
}

void CopyDriftPanel::setEngine(replenish::CopyEngine* engine, replenish::CopyLedger* ledger) {
  m_engine = engine;
  m_ledger = ledger;
  refresh();
}

void CopyDriftPanel::refresh() {
  std::vector<replenish::DriftRow> rows;
  // No ledger gives no rows, which empties the table; an unset positions function stands for an
  // empty position map.
  if (m_ledger)
    rows = replenish::computeDrift(m_ledger->rows(), m_positions ? m_positions() : decltype(m_positions())());
  m_list->setRowCount(static_cast<int>(rows.size()));
  for (int at = 0; at < static_cast<int>(rows.size()); ++at) {
    const auto& r = rows[static_cast<std::size_t>(at)];
    const QStringList cells{q(r.customer), q(r.code), QString::number(r.expected), QString::number(r.actual),
                            QString::number(r.difference)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = tableCell(m_list, at, c);
      item->setText(cells[c]);
      // Only the difference column of a nonzero row takes the accent colour, while the whole row
      // gets the fixed dark background; zero rows are set back to transparent so cells drawn
      // earlier lose an old highlight.
      item->setForeground(r.difference != 0 && c == 4 ? theme::kAccent : theme::kText);
      item->setBackground(r.difference != 0 ? QColor(72, 40, 16) : QColor(Qt::transparent));
    }
  }
}

void CopyDriftPanel::resyncSelected() {
  int at = m_list->currentRow();
  if (m_engine == nullptr || at < 0) return;
  // The order is built from the cells as last drawn, up to one refresh old, not from a fresh drift
  // computation.
  std::string customer = m_list->item(at, 0)->text().toStdString();
  std::string code = m_list->item(at, 1)->text().toStdString();
  long long difference = m_list->item(at, 4)->text().toLongLong();
  // A zero difference, or cell text that does not parse as a number, gives 0 and places nothing.
  if (difference == 0) return;
  // Example: difference -3 on code X asks to sell 3 lots, then calls placeMarket(X, -3); the
  // customer appears only in the question.
  QString question = tr("以市价%1 %2 %3 手，补齐 %4 的持仓偏差？")
                         .arg(difference > 0 ? tr("买入") : tr("卖出"), q(code))
                         .arg(difference > 0 ? difference : -difference)
                         .arg(q(customer));
  if (!m_confirm(question)) return;
  m_engine->placeMarket(code, difference);
  // Redraws right after the order so the table shows the ledger as it now stands.
  refresh();
}

}  // namespace velmora::ui
