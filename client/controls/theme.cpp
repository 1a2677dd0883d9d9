#include "client/controls/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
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
    if (families.contains(c, Qt::CaseInsensitive)) substitutes << c;
  }
  if (!substitutes.isEmpty()) {
    QFont::insertSubstitutions(kSongTi, substitutes);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), substitutes);
  }
  QApplication::setFont(songTi(9));
  QApplication::setWindowIcon(appIcon());
}

QIcon appIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(size * 3 / 4);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kCaption);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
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
  p.drawText(titleArea, Qt::AlignVCenter | Qt::AlignLeft, title);
}

}  // namespace velmora::ui::theme
