/*
 * Builds the light menu bar: a fixed height, the songTi font at 11 points and its own style sheet,
 * which the bar applies in place of the dark QMenuBar rules that applyDarkTheme gives the
 * application.
 */
#include "client/controls/menu_bar.h"

#include "client/controls/theme.h"

namespace velmora::ui {

LightMenuBar::LightMenuBar(QWidget* parent) : QMenuBar(parent) {
  // Keeps the bar inside the window, where its fixed height and style sheet apply.
  setNativeMenuBar(false);
  setFixedHeight(kHeight);
  setFont(theme::songTi(11));
  setStyleSheet(
      QStringLiteral("QMenuBar { background: rgb(238,238,238); color: black; border: none; }"
                     "QMenuBar::item { background: transparent; padding: 3px 12px; }"
                     "QMenuBar::item:selected { background: rgb(208,214,226); }"
                     "QMenuBar::item:pressed { background: rgb(188,196,212); }"
                     "QMenu { background: rgb(246,246,246); color: black; border: 1px solid rgb(160,160,160); }"
                     "QMenu::item { padding: 4px 24px 4px 20px; }"
                     "QMenu::item:selected { background: rgb(208,214,226); }"
                     "QMenu::item:disabled { color: rgb(150,150,150); }"));
}

}  // namespace velmora::ui
