/*
 * Sets up the client's look: installFonts, which runs once per process, maps the kSongTi and
 * SimSun families to whichever listed CJK fonts are installed, then sets the application font,
 * window icon and dark theme. applyDarkTheme sets an application palette and a style sheet for
 * menus, scroll bars, headers, views and tabs. appIcon and drawCaptionMark paint the accent square
 * with a "V", and songTi builds the antialiased font everyone uses.
 */
#include "client/controls/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStringList>

namespace velmora::ui::theme {

void installFonts() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const QStringList candidates = {
      QStringLiteral("SimSun"),           QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei"),
      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")};
  const QStringList families = QFontDatabase::families();
  QStringList substitutes;
  for (const auto& c : candidates) {
    // Matching ignores case, and the candidates keep their listed order as the substitution
    // preference.
    if (families.contains(c, Qt::CaseInsensitive)) substitutes << c;
  }
  // With none of the candidates installed no substitution is made and Qt's own font fallback
  // applies.
  if (!substitutes.isEmpty()) {
    QFont::insertSubstitutions(kSongTi, substitutes);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), substitutes);
  }
  QApplication::setFont(songTi(9));
  QApplication::setWindowIcon(appIcon());
  // The palette and style sheet are applied after the application font, as the last step of the
  // setup.
  applyDarkTheme();
}

void applyDarkTheme() {
  QPalette palette;
  palette.setColor(QPalette::Window, kPanel);
  palette.setColor(QPalette::WindowText, kText);
  palette.setColor(QPalette::Base, kClient);
  palette.setColor(QPalette::AlternateBase, kCaption);
  palette.setColor(QPalette::Text, kText);
  palette.setColor(QPalette::Button, kCaption);
  palette.setColor(QPalette::ButtonText, kText);
  palette.setColor(QPalette::Highlight, kSelection);
  // Highlighted text stays white whatever kSelection is.
  palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  palette.setColor(QPalette::ToolTipBase, kCaption);
  palette.setColor(QPalette::ToolTipText, kText);
  palette.setColor(QPalette::PlaceholderText, kDimText);
  palette.setColor(QPalette::Disabled, QPalette::Text, kDimText);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kDimText);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDimText);
  QApplication::setPalette(palette);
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
  // One pixmap per size lets the icon serve each size without scaling.
  for (int size : {16, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // The corner radius grows with the size: a 48-pixel icon gets 8-pixel corners and a 36-pixel
    // "V".
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(size * 3 / 4);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kCaption);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
    // The painter is ended before the pixmap is added, so the drawing is complete when the icon
    // takes it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QFont songTi(int points, bool bold) {
  QFont font(kSongTi, points);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void drawCaptionMark(QPainter& p, const QRect& mark, const QRect& titleArea, const QString& title) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(mark, 3, 3);
  p.setPen(kCaption);
  p.setFont(songTi(10, true));
  p.drawText(mark, Qt::AlignCenter, QStringLiteral("V"));
  p.setPen(kCaptionText);
  // The title is drawn in kCaptionText, left-aligned and vertically centred in titleArea, after
  // the mark.
  p.drawText(titleArea, Qt::AlignVCenter | Qt::AlignLeft, title);
}

}  // namespace velmora::ui::theme
