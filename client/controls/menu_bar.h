#pragma once

#include <QMenuBar>

namespace velmora::ui {

// The light menu bar of the main window: 25 pixels high, "宋体" 11 points,
// background 238, 238, 238.
class LightMenuBar final : public QMenuBar {
  Q_OBJECT
 public:
  static constexpr int kHeight = 25;
  explicit LightMenuBar(QWidget* parent = nullptr);
};

}  // namespace velmora::ui
