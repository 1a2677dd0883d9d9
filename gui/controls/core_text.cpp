/*
 * Shows core texts through the loaded translation under the "CoreText" context. It first tries the
 * whole text, then a label up to a colon (ASCII first, then full-width) followed by the translated
 * words after it, and finally word by word. coreTextLines runs this on each line and re-pads
 * translated lines so their figures stay in the block's column.
 */
#include "gui/controls/core_text.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace velmora::ui {

namespace {

constexpr const char* kContext = "CoreText";

QString translated(const QString& text) {
  return QCoreApplication::translate(kContext, text.toUtf8().constData());
}

// The words of a figure's tail that the core names ("1000.00 美元").
QString wordsOf(const QString& tail) {
  QStringList words = tail.split(QLatin1Char(' '));
  for (QString& w : words) {
    // Empty pieces from runs of blanks are kept untranslated so that join restores the original
    // spacing.
    if (!w.isEmpty()) w = translated(w);
  }
  return words.join(QLatin1Char(' '));
}

}  // namespace

QString coreText(const QString& text) {
  if (text.isEmpty()) return text;
  QString whole = translated(text);
  if (whole != text) return whole;
  for (QChar colon : {QChar(u':'), QChar(u'：')}) {
    const qsizetype at = text.indexOf(colon);
    // No colon, or a colon as the first character, gives no label to look up.
    if (at <= 0) continue;
    const QString label = text.left(at + 1);
    const QString shown = translated(label);
    if (shown != label) return shown + wordsOf(text.mid(at + 1));
  }
  return wordsOf(text);
}

QString coreTextLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    const QString shown = coreText(line);
    if (shown == line) continue;
    // The figure's column: the block pads its labels, and the translated labels differ in length.
    const qsizetype colon = std::max(shown.indexOf(QLatin1Char(':')), shown.indexOf(QChar(u'：')));
    const QString tail = colon < 0 ? QString() : shown.mid(colon + 1);
    // Only a padded line (two blanks after the colon) is realigned: the label fills 24 characters
    // and the figure is right-aligned in 13, for 37 in all.
    if (tail.startsWith(QStringLiteral("  "))) {
      line = shown.left(colon + 1).leftJustified(24) + tail.trimmed().rightJustified(13);
    } else {
      line = shown;
    }
  }
  return lines.join(QLatin1Char('\n'));
}

QString coreText(const std::string& text) {
  return coreText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace velmora::ui
