/*
 * Modal boxes captioned "Velmora" whose buttons read the "MessageBox" translations of 确定 and 取消,
 * and a helper that runs work synchronously on an object's own thread.
 */
#include "gui/controls/message_box.h"

#include "gui/controls/core_text.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace velmora::ui {

namespace {

constexpr const char* kCaption = "Velmora";

}  // namespace

void showOkBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(kCaption), coreText(text), QMessageBox::Ok, parent);
  // The label is set after construction so that it is this context's translation of 确定.
  box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("MessageBox", "确定"));
  box.exec();
}

bool askOkCancelBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kCaption), coreText(text),
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("MessageBox", "确定"));
  box.button(QMessageBox::Cancel)->setText(QCoreApplication::translate("MessageBox", "取消"));
  // Every question here starts something that cannot be undone: Enter alone answers 取消.
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

void runOnThreadOf(QObject* context, const std::function<void()>& work) {
  // On the same thread the work is called directly, since a blocking queued call to one's own
  // thread would wait forever.
  if (QThread::currentThread() == context->thread()) {
    work();
  } else {
    QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
  }
}

}  // namespace velmora::ui
