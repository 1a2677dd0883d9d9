#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <string>

class QPainter;
class QRectF;

// Drawing helpers the chart components share.
namespace velmora::components::chartpaint {

inline const QColor kBackground{0, 0, 0};
inline const QColor kGrid{60, 0, 0};
inline const QColor kFrame{150, 0, 0};
inline const QColor kAxisText{200, 200, 200};
inline const QColor kRise{255, 60, 60};
inline const QColor kFall{0, 230, 230};
inline const QColor kFallBody{84, 255, 255};
inline const QColor kEqual{230, 230, 230};
inline const QColor kCrosshair{200, 200, 200};
inline const QColor kAverage{255, 200, 0};
inline const QColor kMa[4] = {QColor(255, 255, 255), QColor(255, 200, 0), QColor(255, 0, 255), QColor(0, 200, 0)};

QFont axisFont();
QString fromUtf8(const std::string& text);
// A price with `precision` decimals, and a change in percent, as drawn:
// a falling figure with the minus sign.
QString priceText(double value, int precision);
QString percentText(double percent);
// Parses a decimal text; false for empty or non-numeric texts.
bool toDouble(const std::string& text, double& value);
// The pixels an unsmoothed one-pixel line from (x, top) down to (x, bottom)
// covers, and those a fractional rectangle fills: drawn as whole-pixel
// rectangles these are much cheaper than lines and fractional shapes.
QRect verticalLinePixels(double x, double top, double bottom);
QRect filledPixels(const QRectF& r);
// Fills opaque whole-pixel rectangles of a picture within the painter's
// clip, writing the pixels directly when the painter draws on an RGB32
// image at ratio 1: the painter's fill costs a call per row, which for the
// thin, tall shapes of a dense chart is most of a redraw.
class PixelFill {
 public:
  explicit PixelFill(QPainter& painter);
  void fill(const QRect& r, const QColor& colour);

 private:
  QPainter& m_painter;
  uchar* m_bits = nullptr;
  qsizetype m_stride = 0;
  QList<QRect> m_clip;
};

// Colour of a price against a reference: rise, fall or equal.
QColor priceColour(double price, double reference);

}  // namespace velmora::components::chartpaint
