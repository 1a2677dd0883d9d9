#pragma once

#include <QString>

class QWidget;
class QObject;

#include <functional>

namespace velmora::ui {

// Message boxes captioned "Velmora". GUI thread; modal, return when the user
// has answered.
void showOkBox(QWidget* parent, const QString& text);
// True for OK ("确定"), false for Cancel ("取消") or a closed box.
bool askOkCancelBox(QWidget* parent, const QString& text);

// Runs `work` on the thread of `context` and waits for it; directly when
// already there. The context's thread must keep dispatching meanwhile.
void runOnThreadOf(QObject* context, const std::function<void()>& work);

}  // namespace velmora::ui
