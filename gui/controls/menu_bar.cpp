/*
 * Makes the menu bar draw inside the window, 25 pixels high, in 宋体 11 points.
 */
#include "gui/controls/menu_bar.h"

#include "gui/controls/theme.h"

namespace velmora::ui {

LightMenuBar::LightMenuBar(QWidget* parent) : QMenuBar(parent) {
  setNativeMenuBar(false);
  setFixedHeight(kHeight);
  setFont(theme::songTi(11));
}

}  // namespace velmora::ui
