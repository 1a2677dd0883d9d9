#include "gui/controls/drawn_number.h"

namespace velmora::ui {

QString drawnNumber(const QString& text) {
  QString drawn = text;
  for (qsizetype i = 0; i + 1 < drawn.size(); ++i) {
    if (drawn[i] != QLatin1Char('-')) continue;
    const QChar next = drawn[i + 1];
    if (!next.isDigit() && next != QLatin1Char('.')) continue;
    // A sign starts the text or follows a blank or a label; a "-" between
    // digits (a date) is no sign.
    if (i > 0 && !drawn[i - 1].isSpace() && drawn[i - 1] != QLatin1Char(':') && drawn[i - 1] != QChar(0xff1a) &&
        drawn[i - 1] != QLatin1Char('(')) {
      continue;
    }
    drawn[i] = QChar(0x2212);
  }
  return drawn;
}

}  // namespace velmora::ui
