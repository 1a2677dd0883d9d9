/*
 * Builds a modal dialog that shows the reason text above a password row, a red status line and
 * three buttons. The unlock and renew work is delegated to the callbacks in Actions. A callback
 * returning true accepts the dialog. A false or missing callback leaves the dialog open with an
 * error on the status line. Cancel only rejects.
 */
#include "gui/windows/ledger_unlock_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/theme.h"

namespace velmora::ui {

QString renewLedgerQuestion() {
  return QCoreApplication::translate(
      "velmora::ui::LedgerUnlockDialog",
      "新建复制记录后，原复制记录改名保留但不再使用：当天已复制过的成交在服务器再次回报时可能会被再次复制。\n"
      "确定要新建复制记录吗？");
}

LedgerUnlockDialog::LedgerUnlockDialog(const std::string& reason, Actions actions, QWidget* parent)
    : QDialog(parent), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("ledgerUnlockDialog"));
  setWindowTitle(QStringLiteral("Velmora"));
  setFont(theme::songTi(9));
  setStyleSheet(theme::darkFormStyle());
  setAttribute(Qt::WA_StyledBackground);

  // The reason is converted with its explicit byte length, so the whole std::string becomes the
  // label text.
  auto* text = new QLabel(QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())), this);
  text->setWordWrap(true);
  text->setMinimumWidth(420);
  auto* prompt = new QLabel(tr("以前的密码："), this);
  m_password = new QLineEdit(this);
  m_password->setObjectName(QStringLiteral("oldPassword"));
  m_password->setEchoMode(QLineEdit::Password);
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("ledgerStatus"));
  m_status->setStyleSheet(QStringLiteral("color: #ff4040;"));
  m_unlock = new QPushButton(tr("用以前的密码打开"), this);
  m_unlock->setObjectName(QStringLiteral("unlockLedger"));
  m_unlock->setDefault(true);
  m_renew = new QPushButton(tr("新建复制记录..."), this);
  m_renew->setObjectName(QStringLiteral("renewLedger"));
  auto* cancel = new QPushButton(tr("取消"), this);

  auto* passwordRow = new QHBoxLayout;
  passwordRow->addWidget(prompt);
  passwordRow->addWidget(m_password, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_unlock);
  buttons->addWidget(m_renew);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(passwordRow);
  layout->addWidget(m_status);
  layout->addLayout(buttons);

  connect(m_unlock, &QPushButton::clicked, this, [this] { tryUnlock(); });
  connect(m_renew, &QPushButton::clicked, this, [this] { tryRenew(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LedgerUnlockDialog::tryUnlock() {
  // The text is copied out and the field cleared before any check, so the password never stays in
  // the edit, whether the attempt succeeds or fails.
  std::string password = m_password->text().toStdString();
  m_password->clear();
  if (password.empty()) {
    m_status->setText(tr("请输入以前的密码！"));
    return;
  }
  // An unset unlock callback counts the same as a wrong password.
  if (m_actions.unlock && m_actions.unlock(password)) {
    accept();
    return;
  }
  m_status->setText(tr("该密码无法打开复制记录文件，请检查后重试。"));
}

void LedgerUnlockDialog::tryRenew() {
  // Without a confirm callback the renew goes ahead unasked. A refusal returns with the status
  // line left as it was.
  if (m_actions.confirm && !m_actions.confirm(renewLedgerQuestion())) return;
  // An unset renew callback is reported as a failure to create the file.
  if (m_actions.renew && m_actions.renew()) {
    accept();
    return;
  }
  m_status->setText(tr("无法新建复制记录文件。"));
}

}  // namespace velmora::ui
