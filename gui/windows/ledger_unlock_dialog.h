#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

// Asked when "开始运行" finds that the copy ledger's file could not be read
// at login: the operator opens it with the earlier password (it is then
// re-keyed to the current one), or knowingly starts a new ledger after a
// confirmation. Accepted once copying may start. GUI thread.
class LedgerUnlockDialog final : public QDialog {
  Q_OBJECT
 public:
  struct Actions {
    // True when that password's key read the file (and it was re-keyed).
    std::function<bool(const std::string& oldPassword)> unlock;
    // True when the old file went aside and a fresh ledger was made.
    std::function<bool()> renew;
    // The confirmation before renew; true goes ahead.
    std::function<bool(const QString& question)> confirm;
  };

  LedgerUnlockDialog(const std::string& reason, Actions actions, QWidget* parent = nullptr);

  QLineEdit* passwordEdit() const { return m_password; }
  QPushButton* unlockButton() const { return m_unlock; }
  QPushButton* renewButton() const { return m_renew; }
  QLabel* statusLabel() const { return m_status; }

 private:
  void tryUnlock();
  void tryRenew();

  Actions m_actions;
  QLineEdit* m_password = nullptr;
  QPushButton* m_unlock = nullptr;
  QPushButton* m_renew = nullptr;
  QLabel* m_status = nullptr;
};

// The text of the confirmation before a new ledger.
QString renewLedgerQuestion();

}  // namespace velmora::ui
