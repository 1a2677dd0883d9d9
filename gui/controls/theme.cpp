/*
 * Builds the shared dark look. installFonts() maps 宋体 and SimSun to an installed CJK family, then
 * sets the application font, the window icon and, through applyDarkTheme(), the palette and style
 * sheet. The other functions are helpers the windows call while building or painting: fonts, the
 * painted "V" mark, a COLORREF brightened for dark panels, and the form style sheet. The style
 * sheet strings repeat theme colours as literal rgb() values, so changing a constant in the header
 * does not change them.
 */
#include "gui/controls/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStringList>

namespace velmora::ui::theme {

void installFonts() {
  // The flag is set before any work, so every later call returns at once, even a re-entrant one;
  // the theme is therefore applied only once through here.
  static bool installed = false;
  if (installed) return;
  installed = true;
  const QStringList candidates = {
      QStringLiteral("SimSun"),           QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei"),
      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
  const QStringList families = QFontDatabase::families();
  QStringList substitutes;
  // Substitutes keep the order of this list, not the font database's order, and the name match
  // ignores case.
  for (const auto& c : candidates) {
    if (families.contains(c, Qt::CaseInsensitive)) substitutes << c;
  }
  // With no candidate installed, no substitution is made and Qt resolves 宋体 by its usual font
  // matching.
  if (!substitutes.isEmpty()) {
    QFont::insertSubstitutions(kSongTi, substitutes);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), substitutes);
  }
  // This is set after the substitutions are in place, so 宋体 can be matched through them.
  QApplication::setFont(songTi(9));
  QApplication::setWindowIcon(appIcon());
  applyDarkTheme();
}

void applyDarkTheme() {
  // Starts from the default palette, and only the roles set below change. The Disabled group gets
  // the dim text colour for text, window text and button text.
  QPalette palette;
  palette.setColor(QPalette::Window, kPanel);
  palette.setColor(QPalette::WindowText, kText);
  palette.setColor(QPalette::Base, kClient);
  palette.setColor(QPalette::AlternateBase, kCaption);
  palette.setColor(QPalette::Text, kText);
  palette.setColor(QPalette::Button, kCaption);
  palette.setColor(QPalette::ButtonText, kText);
  palette.setColor(QPalette::Highlight, kSelection);
  palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  palette.setColor(QPalette::ToolTipBase, kCaption);
  palette.setColor(QPalette::ToolTipText, kText);
  palette.setColor(QPalette::PlaceholderText, kDimText);
  palette.setColor(QPalette::Disabled, QPalette::Text, kDimText);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kDimText);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDimText);
  QApplication::setPalette(palette);
  // Replaces any earlier application style sheet; a widget's own sheet still applies over this
  // one. Most rgb() values here equal kCaption, kCaptionText, kText, kHover, kPressed, kGrid,
  // kPanel, kSelection, kBorder and kAccent, written out as numbers.
  qApp->setStyleSheet(QStringLiteral(
      "QMenuBar { background: rgb(24,26,32); color: rgb(226,226,226); border: none; }"
      "QMenuBar::item { background: transparent; padding: 3px 12px; }"
      "QMenuBar::item:selected { background: rgb(52,56,68); }"
      "QMenuBar::item:pressed { background: rgb(70,76,92); }"
      "QMenu { background: rgb(24,26,32); color: rgb(226,226,226); border: 1px solid rgb(58,58,64); }"
      "QMenu::item { padding: 4px 24px 4px 20px; }"
      "QMenu::item:selected { background: rgb(52,56,68); }"
      "QMenu::item:disabled { color: rgb(110,110,110); }"
      "QMenu::separator { height: 1px; background: rgb(58,58,64); margin: 3px 6px; }"
      "QScrollBar:vertical { background: rgb(14,15,19); width: 14px; margin: 0; }"
      "QScrollBar:horizontal { background: rgb(14,15,19); height: 14px; margin: 0; }"
      "QScrollBar::handle { background: rgb(58,62,74); border-radius: 3px; margin: 2px; }"
      "QScrollBar::handle:hover { background: rgb(80,86,102); }"
      "QScrollBar::handle:vertical { min-height: 24px; }"
      "QScrollBar::handle:horizontal { min-width: 24px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
      "QAbstractScrollArea::corner { background: rgb(14,15,19); }"
      "QHeaderView { background: rgb(24,26,32); }"
      "QHeaderView::section { background: rgb(24,26,32); color: rgb(226,226,226); border: none;"
      " border-right: 1px solid rgb(58,58,64); border-bottom: 1px solid rgb(58,58,64); padding: 2px 4px; }"
      "QTableView, QTreeView, QListView { background: black; color: rgb(232,232,232);"
      " gridline-color: rgb(40,40,46); border: none; selection-background-color: rgb(34,52,96); }"
      "QTabWidget::pane { border: none; border-top: 1px solid rgb(58,58,64); }"
      "QTabBar::tab { background: rgb(24,26,32); color: rgb(200,200,200); padding: 4px 14px;"
      " border: 1px solid rgb(44,47,56); border-bottom: none; }"
      "QTabBar::tab:selected { background: black; color: rgb(255,176,32); }"
      "QTabBar::tab:hover { background: rgb(52,56,68); }"
      "QToolTip { background: rgb(24,26,32); color: rgb(226,226,226); border: 1px solid rgb(58,58,64); }"));
}

QIcon appIcon() {
  QIcon icon;
  // One pixmap per size lets QIcon pick the nearest one for each use.
  for (int size : {16, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // The corner radius is a sixth of the side: 16 gives about 2.7 pixels, and 64 about 10.7.
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    QFont font(QStringLiteral("Sans"));
    // The letter height uses integer arithmetic: 16 gives 12 pixels, and 48 gives 36.
    font.setPixelSize(size * 3 / 4);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kCaption);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
    // The painter is ended before the pixmap is added, so the icon receives the finished drawing.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QFont songTi(int points, bool bold) {
  QFont font(kSongTi, points);
  font.setBold(bold);
  // PreferAntialias asks for smoothed glyphs where the family allows it.
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void drawCaptionMark(QPainter& p, const QRect& mark, const QRect& titleArea, const QString& title) {
  // Pen, brush, font and the antialiasing hint are left changed on the caller's painter; nothing
  // is saved or restored.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(mark, 3, 3);
  p.setPen(kCaption);
  p.setFont(songTi(10, true));
  // The mark letter is painted in kCaption on the amber square, and the title in kCaptionText
  // within titleArea, vertically centred.
  p.drawText(mark, Qt::AlignCenter, QStringLiteral("V"));
  p.setPen(kCaptionText);
  p.drawText(titleArea, Qt::AlignVCenter | Qt::AlignLeft, title);
}

}  // namespace velmora::ui::theme

namespace velmora::ui::theme {

QFont fixedPitch(int points) {
  QFont font(QStringLiteral("WenQuanYi Zen Hei Mono"), points);
  // If the named family is missing, the Monospace hint and fixed pitch steer Qt's match towards
  // another fixed-width family.
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

QColor readableColorRef(int colorRef) {
  // Only the low 24 bits are read: red in the lowest byte, green next and blue after; the top byte
  // is ignored.
  QColor c(colorRef & 0xff, (colorRef >> 8) & 0xff, (colorRef >> 16) & 0xff);
  // Pure black would become a mid grey (120,120,120) under the blend below, so it maps to the
  // ordinary text colour instead.
  if (c.red() == 0 && c.green() == 0 && c.blue() == 0) return kText;
  // Blend towards white until the perceived brightness reaches the floor.
  constexpr double kMinLuma = 120;
  const double luma = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
  if (luma >= kMinLuma) return c;
  // Blending each channel towards 255 by t raises luma by (255 − luma)·t, which is exactly the gap
  // to 120. For example, 0x0000FF is red 255, green 0 and blue 0, with luma 76.2; t = 43.8 / 178.8
  // ≈ 0.245, which gives (255, 62, 62) with a luma of about 120.
  const double t = (kMinLuma - luma) / (255 - luma);
  // Adding 0.5 before truncation rounds to the nearest integer, and 255 stays 255.
  auto lift = [t](int v) { return static_cast<int>(v + (255 - v) * t + 0.5); };
  return QColor(lift(c.red()), lift(c.green()), lift(c.blue()));
}

// The sheet is returned, not applied: the caller sets it on a widget. The arrow images come from
// the program's resources, and the rgb() values repeat theme colours as literals.
QString darkFormStyle() {
  return QStringLiteral(
      "QWidget { color: rgb(232,232,232); }"
      "QLabel { background: transparent; }"
      "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit {"
      "  background: rgb(6,6,8); color: rgb(232,232,232); border: 1px solid rgb(58,58,64);"
      "  padding: 1px 4px; min-height: 20px; selection-background-color: rgb(70,76,92); }"
      "QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QDateEdit:focus {"
      "  border: 1px solid rgb(255,176,32); }"
      "QLineEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QComboBox:disabled, QDateEdit:disabled {"
      "  color: rgb(110,110,110); }"
      "QComboBox::drop-down, QDateEdit::drop-down { border: none; width: 16px; }"
      "QComboBox::down-arrow, QDateEdit::down-arrow, QSpinBox::down-arrow, QDoubleSpinBox::down-arrow {"
      "  image: url(:/velmora/controls/icons/arrow_down.png); width: 9px; height: 5px; }"
      "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow {"
      "  image: url(:/velmora/controls/icons/arrow_up.png); width: 9px; height: 5px; }"
      "QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right;"
      "  width: 16px; border-left: 1px solid rgb(44,47,56); background: rgb(24,26,32); }"
      "QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border;"
      "  subcontrol-position: bottom right; width: 16px; border-left: 1px solid rgb(44,47,56);"
      "  background: rgb(24,26,32); }"
      "QSpinBox::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::up-button:hover,"
      "  QDoubleSpinBox::down-button:hover { background: rgb(58,62,74); }"
      "QComboBox QAbstractItemView { background: rgb(6,6,8); color: rgb(232,232,232);"
      "  selection-background-color: rgb(70,76,92); border: 1px solid rgb(58,58,64); }"
      "QPushButton { background: rgb(44,47,56); color: rgb(232,232,232); border: 1px solid rgb(58,58,64);"
      "  padding: 2px 10px; min-height: 20px; }"
      "QPushButton:hover { background: rgb(58,62,74); }"
      "QPushButton:pressed { background: rgb(70,76,92); }"
      "QPushButton:checked { color: rgb(255,176,32); border: 1px solid rgb(255,176,32); }"
      "QPushButton:disabled { color: rgb(100,100,100); background: rgb(32,34,40); }"
      "QTabWidget::pane { border: 1px solid rgb(44,47,56); top: -1px; background: rgb(14,15,19); }"
      "QTabBar::tab { background: rgb(24,26,32); color: rgb(170,170,176); border: 1px solid rgb(44,47,56);"
      "  padding: 3px 14px; margin-right: 1px; }"
      "QTabBar::tab:selected { background: rgb(14,15,19); color: rgb(255,176,32);"
      "  border-bottom: 2px solid rgb(255,176,32); }"
      "QTabBar::tab:hover { color: rgb(232,232,232); }"
      "QTableView { background: rgb(0,0,0); alternate-background-color: rgb(12,13,17); color: rgb(232,232,232);"
      "  gridline-color: rgb(36,38,44); border: none; selection-background-color: rgb(52,56,68);"
      "  selection-color: rgb(255,255,255); }"
      "QHeaderView::section { background: rgb(24,26,32); color: rgb(190,190,196); border: none;"
      "  border-right: 1px solid rgb(44,47,56); border-bottom: 1px solid rgb(44,47,56); padding: 2px 4px; }"
      "QTableCornerButton::section { background: rgb(24,26,32); border: none; }"
      "QPlainTextEdit { background: rgb(0,0,0); color: rgb(232,232,232); border: 1px solid rgb(44,47,56); }"
      "QScrollBar:vertical { background: rgb(14,15,19); width: 12px; margin: 0; }"
      "QScrollBar:horizontal { background: rgb(14,15,19); height: 12px; margin: 0; }"
      "QScrollBar::handle { background: rgb(58,62,74); min-height: 20px; min-width: 20px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
      "QCalendarWidget QWidget { background: rgb(20,22,28); color: rgb(232,232,232); }"
      "QCalendarWidget QAbstractItemView { background: rgb(6,6,8); selection-background-color: rgb(70,76,92); }");
}

}  // namespace velmora::ui::theme
