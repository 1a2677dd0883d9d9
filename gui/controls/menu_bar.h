#pragma once

#include <QMenuBar>

namespace velmora::ui {

// The menu bar of the main window: 25 pixels high, "宋体" 11 points, in the
// dark look of the application's theme.
class LightMenuBar final : public QMenuBar {
  Q_OBJECT
 public:
  static constexpr int kHeight = 25;
  explicit LightMenuBar(QWidget* parent = nullptr);
};

}  // namespace velmora::ui
