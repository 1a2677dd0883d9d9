#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace velmora::components {

// "修改密码": current, new and repeated password, the confirm button and the
// coloured status line. GUI thread.
class PasswordPage final : public QWidget {
  Q_OBJECT
 public:
  explicit PasswordPage(QWidget* parent = nullptr);
  void setSubmitAction(std::function<void(const QString& current, const QString& fresh, const QString& repeat)> a) {
    m_submit = std::move(a);
  }
  void setStatus(const QString& text, int colorRef);
  QString status() const;
  // The page cannot be used (a simulated account): the fields are greyed and
  // `reason` says why; an empty reason makes it usable again.
  void setUnavailable(const QString& reason);
  QString unavailableReason() const;

 private:
  QLineEdit* m_current;
  QLineEdit* m_new;
  QLineEdit* m_repeat;
  QLabel* m_status;
  QLabel* m_reason;
  QWidget* m_confirm = nullptr;
  std::function<void(const QString&, const QString&, const QString&)> m_submit;
};

}  // namespace velmora::components
