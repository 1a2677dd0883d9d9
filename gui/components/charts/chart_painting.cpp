/*
 * Implements the shared drawing helpers: price and percent texts through ui::drawnNumber, a strict
 * decimal parser, whole-pixel rectangles for thin lines and fractional fills, and PixelFill.
 * PixelFill writes straight into an RGB32 image's bits when it can and otherwise falls back to the
 * painter. It reads the clip once, when it is built, so clip changes made afterwards do not reach
 * it.
 */
#include "gui/components/charts/chart_painting.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "gui/controls/drawn_number.h"
#include "gui/controls/theme.h"

namespace velmora::components::chartpaint {

QFont axisFont() {
  return ui::theme::songTi(9);
}

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A negative precision falls back to two decimals.
QString priceText(double value, int precision) {
  return ui::drawnNumber(QString::number(value, 'f', precision < 0 ? 2 : precision));
}

QString percentText(double percent) {
  return ui::drawnNumber(QString::number(percent, 'f', 2) + QLatin1Char('%'));
}

// Leading spaces and one plus sign are skipped because from_chars accepts neither. Trailing
// characters, or nothing left to parse, fail: " +1.5" gives 1.5, while "1.5 " is rejected.
bool toDouble(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}

QRect verticalLinePixels(double x, double top, double bottom) {
  int y0 = static_cast<int>(std::floor(top));
  return QRect(static_cast<int>(std::floor(x)), y0, 1, static_cast<int>(std::floor(bottom)) - y0 + 1);
}

// Edges are rounded: a left of 1.4 and a right of 3.6 fill pixels 1 to 3.
QRect filledPixels(const QRectF& r) {
  int left = qRound(r.left());
  int top = qRound(r.top());
  return QRect(left, top, qRound(r.right()) - left, qRound(r.bottom()) - top);
}

PixelFill::PixelFill(QPainter& painter) : m_painter(painter) {
  // Direct writing needs one 32-bit word per device pixel and no transform. In any other case
  // m_bits stays null and fill uses the painter.
  auto* image = dynamic_cast<QImage*>(painter.device());
  if (image == nullptr || image->format() != QImage::Format_RGB32 || image->devicePixelRatio() != 1.0 ||
      !painter.transform().isIdentity()) {
    return;
  }
  m_bits = image->bits();
  m_stride = image->bytesPerLine();
  QRect bounds = image->rect();
  if (painter.hasClipping()) {
    // The clip rectangles are cut to the image, so direct writes stay inside it.
    for (const QRect& r : painter.clipRegion()) m_clip.push_back(r.intersected(bounds));
  } else {
    m_clip.push_back(bounds);
  }
}

void PixelFill::fill(const QRect& r, const QColor& colour) {
  if (m_bits == nullptr) {
    m_painter.fillRect(r, colour);
    return;
  }
  // rgb() gives full alpha, and pixels are overwritten, not blended, so only opaque colours draw
  // as the painter would.
  quint32 pixel = colour.rgb();
  for (const QRect& clip : m_clip) {
    QRect part = r.intersected(clip);
    if (part.isEmpty()) continue;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      auto* row = reinterpret_cast<quint32*>(m_bits + y * m_stride);
      std::fill(row + part.left(), row + part.right() + 1, pixel);
    }
  }
}

QColor priceColour(double price, double reference) {
  if (price > reference) return kRise;
  if (price < reference) return kFall;
  return kEqual;
}

}  // namespace velmora::components::chartpaint
