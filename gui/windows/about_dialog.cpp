#include "gui/windows/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/controls/theme.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.1.0"
#endif

namespace velmora::ui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("关于 Velmora"));
  setStyleSheet(
      QStringLiteral("QDialog { background: rgb(20,22,28); } QLabel { color: rgb(232,232,232); }"
                     "QPushButton { background: rgb(44,47,56); color: rgb(232,232,232);"
                     " border: 1px solid rgb(58,58,64); padding: 4px 18px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 22, 28, 18);
  layout->setSpacing(10);
  auto* name = new QLabel(QStringLiteral("Velmora"), this);
  name->setFont(theme::songTi(14, true));
  auto* version = new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(VELMORA_VERSION)), this);
  version->setFont(theme::songTi(10));
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(name);
  layout->addWidget(version);
  layout->addSpacing(6);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace velmora::ui
