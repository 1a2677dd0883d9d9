#include "gui/windows/copy_ledger_panel.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

#include "client/replenish/copy_ledger.h"
#include "gui/controls/theme.h"
#include "gui/windows/table_cell.h"

namespace velmora::ui {

namespace {

const QStringList kHeaders{"客户", "客户委托号", "成交数量", "状态", "合约",     "方向",
                           "类型", "价格",       "数量",     "策略", "复制委托", "说明"};
constexpr int kStateColumn = 3;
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
  return theme::kText;  // planned, sent, working
}

CopyLedgerPanel::CopyLedgerPanel(replenish::CopyLedger* ledger, QWidget* parent) : QWidget(parent), m_ledger(ledger) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_list = new QTableWidget(0, static_cast<int>(kHeaders.size()), this);
  m_list->setObjectName("copyLedgerList");
  m_list->setHorizontalHeaderLabels(kHeaders);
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

void CopyLedgerPanel::setLedger(replenish::CopyLedger* ledger) {
  m_ledger = ledger;
  refresh();
}

void CopyLedgerPanel::refresh() {
  std::vector<store::CopyRecord> rows;
  if (m_ledger) rows = m_ledger->rows();
  m_list->setRowCount(static_cast<int>(rows.size()));
  int at = 0;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it, ++at) {
    const auto& r = *it;
    const QStringList cells{q(r.customer),
                            q(r.customerOid),
                            q(r.fnum),
                            q(r.state),
                            q(r.code),
                            r.side == "B"   ? "买"
                            : r.side == "S" ? "卖"
                                            : "",
                            r.priceType == "M"   ? "市价"
                            : r.priceType == "L" ? "限价"
                                                 : "",
                            q(r.price),
                            q(r.quantity),
                            QString::number(r.strategy),
                            q(r.oid.empty() ? r.cid : r.oid),
                            q(r.note)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = tableCell(m_list, at, c);
      item->setText(cells[c]);
      item->setForeground(c == kStateColumn ? copyStateColor(cells[c]) : theme::kText);
    }
  }
}

}  // namespace velmora::ui
