#pragma once

#include <QDialog>

namespace velmora::ui {

// "关于 Velmora": the program's name and version.
class AboutDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace velmora::ui
