#include "client/controls/theme.h"

#include <QApplication>
#include <QFontDatabase>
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
}

QFont songTi(int points, bool bold) {
  QFont font(kSongTi, points);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace velmora::ui::theme
