#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <ostream>

// Readable QStrings in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace velmora::testing {

// Keeps the GUI thread dispatching until `condition` holds or the time is up.
inline bool processUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Answers the message boxes that open while it lives, in order, and keeps
// their texts. A box opened after the answers ran out is answered OK.
class MessageBoxAnswerer : public QObject {
 public:
  explicit MessageBoxAnswerer(std::deque<QMessageBox::StandardButton> answers) : m_answers(std::move(answers)) {
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start(5);
  }

  QStringList texts;
  QStringList captions;

 private:
  void poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    texts << box->text();
    captions << box->windowTitle();
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    if (!m_answers.empty()) {
      answer = m_answers.front();
      m_answers.pop_front();
    }
    if (auto* button = box->button(answer)) button->click();
  }

  QTimer m_timer;
  std::deque<QMessageBox::StandardButton> m_answers;
};

}  // namespace velmora::testing
