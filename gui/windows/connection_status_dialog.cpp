/*
 * Shows a live table of the client's connections and the server clock offset, read again once a
 * second from a report callback. The constructor builds the table, the clock label and the close
 * button, then starts the timer and refreshes at once. Each refresh rebuilds every row from the
 * new report. Helpers translate the known market names and states and fall back to the raw text.
 */
#include "gui/windows/connection_status_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "client/gateway/connection_lookup.h"
#include "client/records/market_info.h"
#include "gui/controls/core_text.h"
#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

QString text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The market name is compared with fixed names, and tr is given literals so the translation
// catalogue holds them. An unknown name shows the raw role, not the name.
QString marketTitle(const std::string& role) {
  const std::string_view name = market::marketName(role);
  if (name == "原油") return ConnectionStatusDialog::tr("原油");
  if (name == "黄金") return ConnectionStatusDialog::tr("黄金");
  if (name == "白银") return ConnectionStatusDialog::tr("白银");
  if (name == "美股") return ConnectionStatusDialog::tr("美股");
  if (name == "外汇") return ConnectionStatusDialog::tr("外汇");
  if (name == "A股") return ConnectionStatusDialog::tr("A股");
  return text(role);
}

QString stateTitle(const std::string& state) {
  if (state == "已连接") return ConnectionStatusDialog::tr("已连接");
  if (state == "连接中") return ConnectionStatusDialog::tr("连接中");
  if (state == "未连接") return ConnectionStatusDialog::tr("未连接");
  if (state == "已停止") return ConnectionStatusDialog::tr("已停止");
  if (state == "空闲") return ConnectionStatusDialog::tr("空闲");
  return text(state);
}

// Connected uses kFall, idle uses kDimText, and every other state, including unknown ones, uses
// kRise.
QColor stateColour(const std::string& state) {
  if (state == "已连接") return theme::kFall;
  if (state == "空闲") return theme::kDimText;
  return theme::kRise;
}

}  // namespace

// An unlisted type shows as "type_role": type 9 with role "x" gives "9_x".
QString ConnectionStatusDialog::connectionTitle(int type, const std::string& role) {
  switch (type) {
    case gateway::kTypeMarketData:
      return tr("%1行情").arg(marketTitle(role));
    case gateway::kTypeDepth:
      return tr("%1五档").arg(marketTitle(role));
    case gateway::kTypeTrade:
      return tr("交易");
    case gateway::kTypeQuery:
      return tr("查询");
    case gateway::kTypeProxyTrade:
      return tr("代理交易");
    case gateway::kTypeProxyQuery:
      return tr("代理查询");
    default:
      return QStringLiteral("%1_%2").arg(type).arg(text(role));
  }
}

ConnectionStatusDialog::ConnectionStatusDialog(ReportSource source, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)) {
  setObjectName("connectionStatusDialog");
  setWindowTitle(tr("连接状态"));
  setStyleSheet(
      QStringLiteral("QDialog { background: rgb(20,22,28); } QLabel { color: rgb(232,232,232); }"
                     "QTableWidget { background: rgb(0,0,0); color: rgb(232,232,232); gridline-color: rgb(58,58,64);"
                     " border: 1px solid rgb(44,47,56); }"
                     "QHeaderView::section { background: rgb(24,26,32); color: rgb(226,226,226);"
                     " border: 1px solid rgb(44,47,56); padding: 3px; }"
                     "QPushButton { background: rgb(44,47,56); color: rgb(232,232,232);"
                     " border: 1px solid rgb(58,58,64); padding: 4px 18px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  m_table = new QTableWidget(0, 6, this);
  m_table->setObjectName("connectionTable");
  m_table->setHorizontalHeaderLabels(
      {tr("连接"), tr("服务器"), tr("状态"), tr("连接往返"), tr("最近连接"), tr("重连次数")});
  m_table->verticalHeader()->hide();
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionMode(QAbstractItemView::NoSelection);
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setFont(theme::songTi(9));
  m_clock = new QLabel(this);
  m_clock->setObjectName("clockOffsetLabel");
  m_clock->setFont(theme::songTi(9));
  auto* close = new QPushButton(tr("关闭"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(m_table);
  layout->addWidget(m_clock);
  layout->addWidget(close, 0, Qt::AlignRight);
  resize(720, 360);

  // The timer is a child of the dialog and goes with it. The immediate refresh fills the table
  // without waiting a second for the first tick.
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &ConnectionStatusDialog::refresh);
  m_timer->start(1000);
  refresh();
}

void ConnectionStatusDialog::refresh() {
  // With no source the report is empty: zero rows, plus the not-logged-in note below.
  deploy::ConnectionReport report = m_source ? m_source() : deploy::ConnectionReport{};
  // setRowCount shrinks or grows the table to the report. Each cell item is replaced on every
  // tick, and the table takes ownership of the new items.
  m_table->setRowCount(static_cast<int>(report.rows.size()));
  int r = 0;
  for (const auto& row : report.rows) {
    // The reconnect count is connects − 1, held at 0 or above: 3 connects show 2, and 0 connects
    // show 0.
    const QString cells[] = {connectionTitle(row.type, row.role),
                             text(row.host) + ":" + QString::number(row.port),
                             stateTitle(row.state),
                             text(deploy::formatConnectTime(row.connectMicros)),
                             text(deploy::formatLocalTime(row.connectedAt)),
                             QString::number(row.connects > 0 ? row.connects - 1 : 0)};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // The connection key appears only as the first column's tooltip.
      if (c == 0) item->setToolTip(text(row.key));
      if (c == 2) item->setForeground(stateColour(row.state));
      m_table->setItem(r, c, item);
    }
    ++r;
  }
  QString clock = tr("服务器时钟偏差：") + coreText(deploy::formatClockOffset(report.clock));
  // The measurement time is added only when the offset was actually measured.
  if (report.clock.measured) {
    clock += tr("　测于 ") + text(deploy::formatLocalTime(report.clock.takenAt));
  }
  if (report.rows.empty()) clock += tr("　（尚未登录，没有连接）");
  m_clock->setText(clock);
}

}  // namespace velmora::ui
