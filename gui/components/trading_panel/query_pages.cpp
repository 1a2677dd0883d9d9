/*
 * Provides the funds and history pages, both built on ReportView, a read-only, unwrapped view of
 * fixed-pitch text. The query button on each page only calls a callback the owner installs.
 * Results come back through report().apply and, for history, through setMessageLine. HistoryPage
 * also gives out its two dates as eight-digit year-month-day strings for the owner to send.
 */
#include "gui/components/trading_panel/query_pages.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/theme.h"

namespace velmora::components {

namespace theme = ui::theme;

namespace {

// Used both for display and for the strings read back, so the two always match.
const QString kDateFormat = QStringLiteral("yyyyMMdd");

QPushButton* commandButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  // Buttons take no focus, so a click leaves keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QDateEdit* dateEdit(const QDate& date, const char* name, QWidget* parent) {
  auto* edit = new QDateEdit(date, parent);
  edit->setObjectName(name);
  edit->setDisplayFormat(kDateFormat);
  edit->setCalendarPopup(true);
  // The C locale keeps the date text the same whatever the system language.
  edit->setLocale(QLocale::c());
  return edit;
}

}  // namespace

ReportView::ReportView(QWidget* parent) : QWidget(parent), m_text(new QPlainTextEdit(this)) {
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_text->setFont(theme::fixedPitch(10));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_text);
}

void ReportView::apply(int flag, const QString& text) {
  // Any flag other than 1 replaces the whole text; nothing is ever appended.
  if (flag == 1) {
    m_text->clear();
  } else {
    m_text->setPlainText(text);
  }
}

QString ReportView::text() const {
  return m_text->toPlainText();
}

FundsPage::FundsPage(QWidget* parent) : QWidget(parent), m_report(new ReportView(this)) {
  m_report->setObjectName("fundsReport");
  auto* query = commandButton(tr("查询"), this);
  query->setObjectName("fundsQueryButton");
  // A click does nothing until setQueryAction installs a callback.
  connect(query, &QPushButton::clicked, this, [this] {
    if (m_query) m_query();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->addWidget(query);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addWidget(m_report, 1);
}

HistoryPage::HistoryPage(QWidget* parent)
    : QWidget(parent),
      m_from(dateEdit(QDate::currentDate().addDays(-7), "historyFrom", this)),
      m_to(dateEdit(QDate::currentDate(), "historyTo", this)),
      m_message(new QLabel(this)),
      m_report(new ReportView(this)) {
  m_message->setObjectName("historyMessage");
  m_report->setObjectName("historyReport");
  // No "打印": the server's report has no printed form; the text can be copied from the view.
  auto* query = commandButton(tr("查询"), this);
  query->setObjectName("historyQueryButton");
  connect(query, &QPushButton::clicked, this, [this] {
    // The command word, whatever the button shows.
    if (m_command) m_command(QStringLiteral("查询"));
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(new QLabel(tr("起始日期:"), this));
  row->addWidget(m_from);
  row->addWidget(new QLabel(tr("结束日期:"), this));
  row->addWidget(m_to);
  row->addWidget(query);
  row->addWidget(m_message, 1);
  layout->addLayout(row);
  layout->addWidget(m_report, 1);
}

void HistoryPage::setMessageLine(const QString& text, int colorRef) {
  m_message->setText(text);
  // The colour is mapped through readableColorRef and set by style sheet, as on the password page.
  m_message->setStyleSheet(QStringLiteral("color: %1;").arg(theme::readableColorRef(colorRef).name()));
}

QString HistoryPage::messageLine() const {
  return m_message->text();
}

QString HistoryPage::fromDate() const {
  // Read when called, so each command carries the dates as they are currently edited.
  return m_from->date().toString(kDateFormat);
}

QString HistoryPage::toDate() const {
  return m_to->date().toString(kDateFormat);
}

}  // namespace velmora::components
