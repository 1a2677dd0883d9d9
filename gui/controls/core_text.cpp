#include "gui/controls/core_text.h"

#include <QCoreApplication>
#include <QStringList>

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
    if (at <= 0) continue;
    const QString label = text.left(at + 1);
    const QString shown = translated(label);
    if (shown != label) return shown + wordsOf(text.mid(at + 1));
  }
  return wordsOf(text);
}

QString coreText(const std::string& text) {
  return coreText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace velmora::ui
