/*
 * Shows, in a read-only table, the orders that desk::searchOrders finds between two picked days.
 * The constructor builds the date pickers, query button, status label and table, styles them dark,
 * and connects the button to runQuery. runQuery clears the table and runs the query on the GUI
 * thread; it fills one item per cell and sets the status label to busy, then done. Texts in the
 * price and average columns are redrawn with the contract's decimals, which come from the
 * setPriceDecimals callback or else from the market rules for the row's code. Fees always get two
 * decimals.
 */
#include "gui/windows/search_order_dlg.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "client/desk/search_order_query.h"
#include "client/market/price_text.h"
#include "client/records/market_info.h"
#include "gui/controls/core_text.h"
#include "gui/controls/drawn_number.h"
#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

// Indexes into each desk::SearchOrderRow, which also serve as table columns. The code column
// supplies the contract code used to look up decimals. The other three columns are reformatted as
// prices.
constexpr int kCodeColumn = 2;
constexpr int kPriceColumn = 5;
constexpr int kFeeColumn = 9;
constexpr int kAverageColumn = 10;

// Passes the length explicitly, so the whole std::string is converted as UTF-8 and an embedded
// null byte does not cut it short.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

desk::CalendarDay calendarDay(const QDate& date) {
  return {date.year(), date.month(), date.day()};
}

// Each picker starts at today, opens a calendar popup and shows dates as year-month-day. It is
// parented to the dialog, so Qt deletes it with the dialog.
QDateEdit* datePicker(QWidget* parent, const char* name) {
  auto* picker = new QDateEdit(QDate::currentDate(), parent);
  picker->setObjectName(QString::fromLatin1(name));
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  return picker;
}

}  // namespace

// `orders` is stored as given and may be null. In that case every query leaves the list empty.
CSearchOrderDlg::CSearchOrderDlg(store::CDBOrder* orders, QWidget* parent) : QDialog(parent), m_orders(orders) {
  setObjectName(QStringLiteral("searchOrderDialog"));
  setWindowTitle(coreText(std::string(desk::kSearchOrderCaption)));
  setFont(theme::songTi(9));
  setStyleSheet(QStringLiteral(
      "QDialog { background: rgb(20,22,28); } QLabel { color: rgb(232,232,232); }"
      "QPushButton { background: rgb(44,47,56); color: rgb(232,232,232); border: 1px solid rgb(58,58,64);"
      " padding: 3px 16px; }"
      "QDateEdit { background: rgb(14,15,19); color: rgb(232,232,232); border: 1px solid rgb(58,58,64); }"
      "QTableWidget { background: rgb(0,0,0); color: rgb(232,232,232); gridline-color: rgb(58,58,64);"
      " selection-background-color: rgb(52,56,68); }"
      "QHeaderView::section { background: rgb(24,26,32); color: rgb(150,150,150); border: 0;"
      " border-right: 1px solid rgb(58,58,64); padding: 2px 4px; }"));

  m_first = datePicker(this, "firstDay");
  m_last = datePicker(this, "lastDay");
  m_query = new QPushButton(tr("查询"), this);
  m_query->setObjectName(QStringLiteral("queryButton"));
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("statusText"));
  // Keeps at least 120 px for the status label, whatever text it holds.
  m_status->setMinimumWidth(120);

  // Starts with no rows and one column per kSearchOrderColumns entry. The header labels come from
  // the same list, so headers and columns always match in number.
  m_list = new QTableWidget(0, static_cast<int>(desk::kSearchOrderColumns.size()), this);
  m_list->setObjectName(QStringLiteral("orderList"));
  QStringList headers;
  for (const char* column : desk::kSearchOrderColumns) headers << coreText(std::string(column));
  m_list->setHorizontalHeaderLabels(headers);
  m_list->setFont(theme::songTi(9));
  m_list->verticalHeader()->hide();
  m_list->verticalHeader()->setDefaultSectionSize(20);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  m_list->horizontalHeader()->setStretchLastSection(true);
  // Every column first gets 78 px, then columns 0, 11 and 12 are widened. The last section
  // stretches to fill what remains.
  for (int c = 0; c < m_list->columnCount(); ++c) m_list->setColumnWidth(c, 78);
  m_list->setColumnWidth(0, 150);
  m_list->setColumnWidth(11, 100);
  m_list->setColumnWidth(12, 150);

  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("起始日期:"), this));
  bar->addWidget(m_first);
  bar->addSpacing(12);
  bar->addWidget(new QLabel(tr("结束日期:"), this));
  bar->addWidget(m_last);
  bar->addSpacing(12);
  bar->addWidget(m_query);
  bar->addSpacing(12);
  bar->addWidget(m_status);
  bar->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(m_list, 1);
  resize(1260, 480);

  // This connection is the only caller here, so the list stays empty until the first click.
  connect(m_query, &QPushButton::clicked, this, &CSearchOrderDlg::runQuery);
}

void CSearchOrderDlg::runQuery() {
  m_status->setText(coreText(std::string(desk::kSearchOrderBusyText)));
  // Paints the busy text at once, because the query below blocks the event loop until it returns.
  m_status->repaint();
  // Suspends painting while rows are rebuilt. It is turned back on at the end, so the table
  // repaints once.
  m_list->setUpdatesEnabled(false);
  m_list->setRowCount(0);
  std::optional<std::vector<desk::SearchOrderRow>> rows;
  // rows stays empty when m_orders is null or searchOrders returns nothing. Either way the table
  // keeps zero rows and the status still ends as done.
  if (m_orders) rows = desk::searchOrders(*m_orders, calendarDay(m_first->date()), calendarDay(m_last->date()));
  if (rows) {
    m_list->setRowCount(static_cast<int>(rows->size()));
    for (int r = 0; r < static_cast<int>(rows->size()); ++r) {
      const auto& row = (*rows)[static_cast<std::size_t>(r)];
      // Decimals are worked out once per row from that row's code. The callback, when set, takes
      // precedence over market::marketRulesFor.
      const int decimals =
          m_decimals ? m_decimals(row[kCodeColumn]) : market::marketRulesFor(row[kCodeColumn]).precision;
      for (int c = 0; c < static_cast<int>(row.size()); ++c) {
        // The rows keep the stored texts; prices are drawn to the contract's decimals.
        std::string shown = row[static_cast<std::size_t>(c)];
        if (c == kPriceColumn || c == kAverageColumn) shown = market::formatPrice(shown, decimals);
        if (c == kFeeColumn) shown = market::formatPrice(shown, 2);
        // The table takes ownership of each new item. setRowCount(0) above deleted the previous
        // ones.
        m_list->setItem(r, c, new QTableWidgetItem(drawnNumber(fromUtf8(shown))));
      }
    }
  }
  m_list->setUpdatesEnabled(true);
  m_status->setText(coreText(std::string(desk::kSearchOrderDoneText)));
}

}  // namespace velmora::ui
