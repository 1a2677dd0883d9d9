/*
 * Builds the change-password form and passes the three typed texts to a submit callback when
 * confirm is clicked; the page does not check or compare them itself. Results come back through
 * setStatus, and setUnavailable greys the inputs and fills a reason line below the status.
 */
#include "gui/components/trading_panel/password_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/controls/theme.h"

namespace velmora::components {

namespace {

// A masked input of fixed width; the object name lets the field be found by name.
QLineEdit* passwordEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setFixedWidth(180);
  return edit;
}

}  // namespace

PasswordPage::PasswordPage(QWidget* parent)
    : QWidget(parent),
      m_current(passwordEdit("currentPassword", this)),
      m_new(passwordEdit("newPassword", this)),
      m_repeat(passwordEdit("repeatPassword", this)),
      m_status(new QLabel(this)),
      m_reason(new QLabel(this)) {
  m_status->setObjectName("passwordStatus");
  m_reason->setObjectName("passwordUnavailable");
  m_reason->setWordWrap(true);
  m_reason->setStyleSheet(QStringLiteral("color: rgb(255,176,32);"));
  m_reason->hide();
  auto* confirm = new QPushButton(tr("确定"), this);
  m_confirm = confirm;
  confirm->setObjectName("passwordButton");
  confirm->setFixedWidth(90);
  // A click does nothing until setSubmitAction installs a callback, and the fields keep their text
  // after a submit.
  connect(confirm, &QPushButton::clicked, this, [this] {
    if (m_submit) m_submit(m_current->text(), m_new->text(), m_repeat->text());
  });
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 12, 16, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  grid->addWidget(new QLabel(tr("当前密码:"), this), 0, 0, Qt::AlignRight);
  grid->addWidget(m_current, 0, 1);
  grid->addWidget(new QLabel(tr("新密码:"), this), 1, 0, Qt::AlignRight);
  grid->addWidget(m_new, 1, 1);
  grid->addWidget(new QLabel(tr("确认新密码:"), this), 2, 0, Qt::AlignRight);
  grid->addWidget(m_repeat, 2, 1);
  grid->addWidget(confirm, 3, 1);
  grid->addWidget(m_status, 4, 0, 1, 3);
  grid->addWidget(m_reason, 5, 0, 1, 3);
  // Column 2 and row 6 are empty stretch slots that keep the form in the top-left corner.
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(6, 1);
}

void PasswordPage::setUnavailable(const QString& reason) {
  for (QWidget* w :
       {static_cast<QWidget*>(m_current), static_cast<QWidget*>(m_new), static_cast<QWidget*>(m_repeat), m_confirm}) {
    // Enabled exactly when the reason is empty, so the same call both disables and re-enables.
    w->setEnabled(reason.isEmpty());
  }
  m_reason->setText(reason);
  m_reason->setVisible(!reason.isEmpty());
}

QString PasswordPage::unavailableReason() const {
  return m_reason->text();
}

void PasswordPage::setStatus(const QString& text, int colorRef) {
  m_status->setText(text);
  // The host's colour number is mapped through readableColorRef and set by style sheet.
  m_status->setStyleSheet(QStringLiteral("color: %1;").arg(ui::theme::readableColorRef(colorRef).name()));
}

QString PasswordPage::status() const {
  return m_status->text();
}

}  // namespace velmora::components
