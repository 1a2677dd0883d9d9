#include "gui/components/charts/chart_painting.h"

#include <charconv>

#include "gui/controls/theme.h"

namespace velmora::components::chartpaint {

QFont axisFont() {
  return ui::theme::songTi(9);
}

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString priceText(double value, int precision) {
  return QString::number(value, 'f', precision < 0 ? 2 : precision);
}

bool toDouble(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}

QColor priceColour(double price, double reference) {
  if (price > reference) return kRise;
  if (price < reference) return kFall;
  return kEqual;
}

}  // namespace velmora::components::chartpaint
