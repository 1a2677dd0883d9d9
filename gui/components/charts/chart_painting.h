#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>

class QPainter;
class QRect;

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
// A price with `precision` decimals.
QString priceText(double value, int precision);
// Parses a decimal text; false for empty or non-numeric texts.
bool toDouble(const std::string& text, double& value);
// Colour of a price against a reference: rise, fall or equal.
QColor priceColour(double price, double reference);

}  // namespace velmora::components::chartpaint
