/*
 * Draws the intraday line of one session: one slot per minute from the open time to the close
 * time, each holding the last price, the volume and the running average price. addTradePacket
 * rebuilds every slot from a load, addTradeRealData adds a live quote to its minute, and both
 * recompute the averages from the changed slot on. Painting goes through a cached image: redrawAll
 * and minuteChanged mark parts of it stale, refreshPicture redraws those parts on the next paint,
 * or all of it when the scale has moved, and paintEvent lays the crosshair and its figures over
 * it. A session that passes midnight wraps its minutes around the day.
 */
#include "gui/components/charts/time_share_chart.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "gui/components/charts/chart_painting.h"

namespace velmora::components {

namespace {

using namespace chartpaint;

// Pixel room for the price labels on the left and the percent labels on the right.
constexpr int kLeftAxis = 64;
constexpr int kRightAxis = 64;
constexpr int kTitleHeight = 20;
constexpr int kTimeAxisHeight = 18;

// Reads "HH:MM" at the start of the text as minutes since midnight, so "09:30" gives 570; a text
// that is too short, lacks the colon or is out of range gives -1.
int minuteOfDay(const std::string& hhmm) {
  if (hhmm.size() < 5 || hhmm[2] != ':') return -1;
  int h = std::atoi(hhmm.substr(0, 2).c_str());
  int m = std::atoi(hhmm.substr(3, 2).c_str());
  if (h < 0 || h > 23 || m < 0 || m > 59) return -1;
  return h * 60 + m;
}

}  // namespace

TimeShareChart::TimeShareChart(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setMinimumSize(200, 150);
  // Slots must exist before any data arrives, so they are sized from the default open and close
  // minutes.
  resetPoints();
}

void TimeShareChart::setPrecision(int precision) {
  // Clamped to 0 to 8 decimals; an unchanged value skips the full redraw.
  precision = std::clamp(precision, 0, 8);
  if (precision == m_precision) return;
  m_precision = precision;
  redrawAll();
}

void TimeShareChart::setTitleInfo(const ChartTitleInfo& info) {
  // Only the name and the previous close are drawn.
  bool drawn = info.name() != m_title.name() || info.prevClose() != m_title.prevClose();
  m_title = info;
  if (drawn) redrawAll();
}

void TimeShareChart::setNotice(const QString& text) {
  m_notice = text;
  redrawAll();
}

void TimeShareChart::setOpeMarketTime(const std::string& open, const std::string& close) {
  int o = minuteOfDay(open);
  int c = minuteOfDay(close);
  // If either time is unreadable the old session stays; a valid pair drops all data, because the
  // slots are rebuilt.
  if (o < 0 || c < 0) return;
  m_openMinute = o;
  m_closeMinute = c;
  resetPoints();
  redrawAll();
}

void TimeShareChart::resetPoints() {
  // A close at or before the open crosses midnight: an open of 1260 and a close of 150 give 150 -
  // 1260 + 1440 = 330, so 331 slots with both ends included. Equal times give a whole day.
  int length = m_closeMinute - m_openMinute;
  if (length <= 0) length += 24 * 60;
  // Empty slots carry a NaN price and average, which the averages, the scale and the drawing skip.
  m_points.assign(static_cast<std::size_t>(length + 1), Point{std::nan(""), std::nan(""), 0});
  m_amount.assign(m_points.size(), 0);
  m_lastFilled = -1;
}

// With the open at 570, minute 600 is slot 30, while minute 500 wraps to 1370 and gives -1 unless
// the session is that long.
int TimeShareChart::slotOf(int minute) const {
  if (minute < 0) return -1;
  int slot = minute - m_openMinute;
  if (slot < 0) slot += 24 * 60;
  return slot < static_cast<int>(m_points.size()) ? slot : -1;
}

TimeShareChart::Point TimeShareChart::point(int minute) const {
  // The argument is a slot index here; out of range gives an empty point.
  if (minute < 0 || minute >= sessionMinutes()) return Point{std::nan(""), std::nan(""), 0};
  return m_points[static_cast<std::size_t>(minute)];
}

// The average is the summed price times volume over the summed volume up to each slot; slots
// before `from` only feed the sums. Slots of 10 x 100 and 12 x 300 give 4600 / 400 = 11.5. While
// no volume has been seen, a slot's own price is its average.
void TimeShareChart::recomputeAverages(int from) {
  double amount = 0;
  double volume = 0;
  for (int i = 0; i < from; ++i) {
    amount += m_amount[static_cast<std::size_t>(i)];
    volume += m_points[static_cast<std::size_t>(i)].volume;
  }
  for (int i = from; i < sessionMinutes(); ++i) {
    Point& pt = m_points[static_cast<std::size_t>(i)];
    amount += m_amount[static_cast<std::size_t>(i)];
    volume += pt.volume;
    if (std::isnan(pt.price)) continue;
    pt.average = volume > 0 ? amount / volume : pt.price;
  }
}

// A load replaces all slots and clears the notice. Keys need 14 characters, with HH:MM at
// positions 9 to 13; unreadable keys or closes, and minutes outside the session, are skipped, and
// a later bar of the same minute overwrites an earlier one.
void TimeShareChart::addTradePacket(const market::BarList& bars) {
  resetPoints();
  m_notice.clear();
  for (const auto& b : bars.bars) {
    if (b.key.size() < 14) continue;
    int slot = slotOf(minuteOfDay(b.key.substr(9, 5)));
    double close = 0;
    if (slot < 0 || !toDouble(b.close, close)) continue;
    double volume = 0;
    // An unreadable volume counts as zero rather than dropping the bar.
    if (!toDouble(b.volume, volume)) volume = 0;
    auto& pt = m_points[static_cast<std::size_t>(slot)];
    pt.price = close;
    pt.volume = volume;
    // The amount is kept per slot so that averages can be recomputed without the raw bars.
    m_amount[static_cast<std::size_t>(slot)] = close * volume;
    m_lastFilled = std::max(m_lastFilled, slot);
  }
  recomputeAverages(0);
  redrawAll();
}

void TimeShareChart::addTradeRealData(const market::Quote& latest) {
  double price = 0;
  if (latest.stamp.size() < 14 || !toDouble(latest.last, price)) return;
  int slot = slotOf(minuteOfDay(latest.stamp.substr(9, 5)));
  // Quotes for a minute before the last filled one are dropped, so the line only moves forward;
  // quotes for the same minute accumulate.
  if (slot < 0 || slot < m_lastFilled) return;
  double hand = 0;
  if (!toDouble(latest.currentHand, hand)) hand = 0;
  auto& pt = m_points[static_cast<std::size_t>(slot)];
  pt.price = price;
  // Volume and amount add up within the minute, while the price takes the latest quote.
  pt.volume += hand;
  m_amount[static_cast<std::size_t>(slot)] += price * hand;
  bool first = m_lastFilled < 0;
  m_lastFilled = slot;
  recomputeAverages(slot);
  // The first filled slot turns the notice into a chart, so it redraws everything; later quotes
  // redraw only their minute.
  if (first) {
    redrawAll();
  } else {
    minuteChanged(slot);
  }
}

QRect TimeShareChart::plotRect() const {
  int top = kTitleHeight + 8;  // room for the top price label under the title
  int bottom = height() - kTimeAxisHeight;
  // Seven tenths of the height between the title and the time axis go to prices, and the rest,
  // after a 6-pixel gap, to volume.
  int priceHeight = (bottom - top) * 7 / 10;
  return QRect(kLeftAxis, top, std::max(1, width() - kLeftAxis - kRightAxis), std::max(1, priceHeight));
}

QRect TimeShareChart::volumeRect() const {
  QRect plot = plotRect();
  int bottom = height() - kTimeAxisHeight;
  return QRect(kLeftAxis, plot.bottom() + 6, plot.width(), std::max(1, bottom - plot.bottom() - 6));
}

TimeShareChart::Scale TimeShareChart::currentScale() const {
  Scale s;
  s.size = size();
  double prevClose = 0;
  // A previous close of zero counts as missing, which also keeps the percent division below away
  // from zero.
  s.havePrev = toDouble(m_title.prevClose(), prevClose) && prevClose != 0;
  double high = -1e300, low = 1e300, maxVolume = 0;
  for (const auto& pt : m_points) {
    if (std::isnan(pt.price)) continue;
    high = std::max({high, pt.price, std::isnan(pt.average) ? pt.price : pt.average});
    low = std::min({low, pt.price, std::isnan(pt.average) ? pt.price : pt.average});
    maxVolume = std::max(maxVolume, pt.volume);
  }
  s.maxVolume = maxVolume;
  // With no filled slot and no previous close, the scale returns before it is marked non-empty;
  // with a previous close, that close alone sets the range.
  if (high < low) {
    if (!s.havePrev) return s;
    high = low = prevClose;
  }
  if (!s.havePrev) prevClose = (high + low) / 2;
  // The previous close sits in the middle: the range is symmetric around it.
  double span = std::max({high - prevClose, prevClose - low, prevClose * 0.001, 1e-9});
  s.empty = false;
  s.prevClose = prevClose;
  s.high = prevClose + span;
  s.low = prevClose - span;
  return s;
}

void TimeShareChart::redrawAll() {
  m_stale = QRegion(rect());
  update();
}

void TimeShareChart::minuteChanged(int slot) {
  // A minute that moves the scale redraws everything; otherwise only the strip from the previous
  // filled minute to this one, plus 3 pixels each side, in both panes.
  if (currentScale() != m_drawn) {
    redrawAll();
    return;
  }
  // The lines from the minute drawn before into this one, and its volume bar.
  int from = slot;
  while (from > 0 && std::isnan(m_points[static_cast<std::size_t>(from - 1)].price)) --from;
  from = std::max(0, from - 1);
  QRect plot = plotRect();
  double step = static_cast<double>(plot.width()) / std::max(1, sessionMinutes() - 1);
  int left = static_cast<int>(std::floor(plot.left() + from * step)) - 3;
  int right = static_cast<int>(std::ceil(plot.left() + slot * step)) + 3;
  QRect area(QPoint(left, plot.top()), QPoint(right, volumeRect().bottom() + 1));
  m_stale += area;
  if (m_cursor >= 0) {
    update();  // the cursor's figures may be this minute's
  } else {
    update(area);
  }
}

void TimeShareChart::resizeEvent(QResizeEvent*) {
  // No update call is needed: the widget repaints after a resize, and the picture is rebuilt at
  // the new size then.
  m_stale = QRegion(rect());
}

void TimeShareChart::refreshPicture() {
  qreal ratio = devicePixelRatioF();
  QSize pixels = size() * ratio;
  // A new size or device ratio means a new image, all of it stale.
  if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio) {
    m_picture = QImage(pixels, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
    m_stale = QRegion(rect());
  }
  if (m_stale.isEmpty()) return;
  Scale scale = currentScale();
  bool whole = m_stale == QRegion(rect());
  if (scale != m_drawn && !whole) {
    // A part drawn at another scale would not fit the rest.
    m_stale = QRegion(rect());
    whole = true;
    // Only the stale part had been asked to repaint, so the whole widget must now be repainted to
    // show the full redraw.
    update();
  }
  QPainter p(&m_picture);
  int fromSlot = 0;
  if (!whole) {
    p.setClipRegion(m_stale);
    // Start two drawn minutes before the part, so that the lines into it
    // are whole.
    QRect plot = plotRect();
    double step = static_cast<double>(plot.width()) / std::max(1, sessionMinutes() - 1);
    // The slot at the stale part's left edge: with the plot's left at 64 and a step of 2.5, a
    // stale left of 114 gives slot 20.
    int first = std::clamp(static_cast<int>((m_stale.boundingRect().left() - plot.left()) / step), 0,
                           std::max(0, sessionMinutes() - 1));
    int before = 0;
    // Walks back until two filled slots lie before the start, or slot 0 is reached.
    for (fromSlot = first; fromSlot > 0 && before < 2; --fromSlot) {
      if (!std::isnan(m_points[static_cast<std::size_t>(fromSlot - 1)].price)) ++before;
    }
  }
  drawPicture(p, scale, fromSlot);
  // minuteChanged compares against this scale, and drawCursor draws with it, so the crosshair
  // matches the image.
  m_drawn = scale;
  m_stale = QRegion();
}

void TimeShareChart::paintEvent(QPaintEvent* event) {
  // The stale parts are brought up to date before the image is copied.
  refreshPicture();
  QPainter p(this);
  p.setClipRegion(event->region());
  p.drawImage(0, 0, m_picture);
  drawCursor(p);
}

// Everything but the cursor; the lines and bars only from `fromSlot` on,
// for a part whose left edge lies past the minutes before.
void TimeShareChart::drawPicture(QPainter& p, const Scale& scale, int fromSlot) {
  // Under a clip only the stale part is repainted, and the rest of the image keeps its pixels.
  p.fillRect(rect(), kBackground);
  p.setFont(axisFont());
  QRect plot = plotRect();
  QRect volume = volumeRect();

  p.setPen(kEqual);
  p.drawText(QRect(4, 0, width() - 8, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
             fromUtf8(m_title.name()) + tr("  分时"));
  p.setPen(kFrame);
  p.drawRect(plot);
  p.drawRect(volume);

  // An empty scale shows only the frame, the title and the notice.
  if (scale.empty) {
    p.setPen(kAxisText);
    p.drawText(plot, Qt::AlignCenter, m_notice);
    return;
  }
  double high = scale.high, low = scale.low, prevClose = scale.prevClose, maxVolume = scale.maxVolume;
  bool havePrev = scale.havePrev;
  auto yOf = [&](double price) { return plot.top() + (high - price) / (high - low) * plot.height(); };
  // Slots span the plot from its left edge to its right, so the first and last minutes sit on the
  // frame.
  double step = static_cast<double>(plot.width()) / std::max(1, sessionMinutes() - 1);
  auto xOf = [&](int slot) { return plot.left() + slot * step; };

  // Grid, both axes.
  for (int i = 0; i <= 8; ++i) {
    int y = plot.top() + plot.height() * i / 8;
    double price = high - (high - low) * i / 8;
    p.setPen(QPen(i == 4 ? kFrame : kGrid, 1, i == 4 ? Qt::SolidLine : Qt::DotLine));
    if (i > 0 && i < 8) p.drawLine(plot.left(), y, plot.right(), y);
    QColor colour = priceColour(price, prevClose);
    p.setPen(colour);
    p.drawText(QRect(0, y - 8, kLeftAxis - 4, 16), Qt::AlignRight | Qt::AlignVCenter, priceText(price, m_precision));
    // Without a previous close every percent shows as 0.
    double percent = havePrev ? (price - prevClose) * 100 / prevClose : 0;
    p.drawText(QRect(plot.right() + 4, y - 8, kRightAxis - 6, 16), Qt::AlignLeft | Qt::AlignVCenter,
               percentText(percent));
  }
  p.setPen(kAxisText);
  int hours = std::max(1, sessionMinutes() / 60);
  // A label every hour, or every two hours for sessions over 12 hours.
  int every = hours > 12 ? 120 : 60;
  for (int slot = 0; slot < sessionMinutes(); slot += every) {
    int minute = (m_openMinute + slot) % (24 * 60);
    QString text =
        QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
    int x = static_cast<int>(xOf(slot));
    p.setPen(QPen(kGrid, 1, Qt::DotLine));
    if (slot > 0) p.drawLine(x, plot.top(), x, volume.bottom());
    p.setPen(kAxisText);
    int w = p.fontMetrics().horizontalAdvance(text);
    // The first label starts at its line instead of centring on it, and every label is pulled in
    // to end by the right edge.
    p.drawText(std::min(x - w / 2 + (slot == 0 ? w / 2 : 0), width() - w), height() - 4, text);
  }

  // Price and average lines, volume bars.
  QPolygonF price, average;
  std::vector<QRect> rise, fall;  // volume bars, as the pixels their lines cover
  double previous = prevClose;
  // The volume bar's colour compares with the minute before the first drawn.
  for (int slot = fromSlot - 1; slot >= 0; --slot) {
    const Point& pt = m_points[static_cast<std::size_t>(slot)];
    if (!std::isnan(pt.price)) {
      previous = pt.price;
      break;
    }
  }
  for (int slot = fromSlot; slot < sessionMinutes(); ++slot) {
    const Point& pt = m_points[static_cast<std::size_t>(slot)];
    if (std::isnan(pt.price)) continue;
    double x = xOf(slot);
    price.push_back(QPointF(x, yOf(pt.price)));
    if (!std::isnan(pt.average)) average.push_back(QPointF(x, yOf(pt.average)));
    if (pt.volume > 0 && maxVolume > 0) {
      // Bar height is the volume's share of the largest volume: half the largest fills half the
      // pane.
      QRect bar = verticalLinePixels(x, volume.bottom() - pt.volume / maxVolume * volume.height(), volume.bottom());
      (pt.price >= previous ? rise : fall).push_back(bar);
    }
    previous = pt.price;
  }
  PixelFill pixels(p);
  for (const QRect& r : rise) pixels.fill(r, kRise);
  for (const QRect& r : fall) pixels.fill(r, kFall);
  // Lines are smoothed only while there are fewer slots than plot pixels.
  p.setRenderHint(QPainter::Antialiasing, sessionMinutes() < plot.width());
  p.setPen(QPen(kEqual, 1));
  p.drawPolyline(price);
  p.setPen(QPen(kAverage, 1));
  p.drawPolyline(average);
  p.setRenderHint(QPainter::Antialiasing, false);
}

// The crosshair on the minute under the mouse, with its figures in the
// title line.
void TimeShareChart::drawCursor(QPainter& p) {
  const Scale& scale = m_drawn;
  if (scale.empty) return;
  QRect plot = plotRect();
  QRect volume = volumeRect();
  double high = scale.high, low = scale.low;
  auto yOf = [&](double price) { return plot.top() + (high - price) / (high - low) * plot.height(); };
  double step = static_cast<double>(plot.width()) / std::max(1, sessionMinutes() - 1);
  auto xOf = [&](int slot) { return plot.left() + slot * step; };
  p.setFont(axisFont());
  // The crosshair and figures appear only over a filled minute.
  if (m_cursor >= 0 && m_cursor < sessionMinutes() && !std::isnan(m_points[static_cast<std::size_t>(m_cursor)].price)) {
    const Point& pt = m_points[static_cast<std::size_t>(m_cursor)];
    int x = static_cast<int>(xOf(m_cursor));
    int y = static_cast<int>(yOf(pt.price));
    p.setPen(QPen(kCrosshair, 1, Qt::DashLine));
    p.drawLine(x, plot.top(), x, volume.bottom());
    p.drawLine(plot.left(), y, plot.right(), y);
    int minute = (m_openMinute + m_cursor) % (24 * 60);
    QString text = tr("%1:%2  价 %3  均 %4  量 %5")
                       .arg(minute / 60, 2, 10, QLatin1Char('0'))
                       .arg(minute % 60, 2, 10, QLatin1Char('0'))
                       .arg(priceText(pt.price, m_precision))
                       .arg(priceText(pt.average, m_precision))
                       .arg(pt.volume, 0, 'f', 0);
    p.setPen(kAxisText);
    p.drawText(QRect(kLeftAxis + 160, 0, width() - kLeftAxis - 164, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               text);
  }
}

void TimeShareChart::mouseMoveEvent(QMouseEvent* event) {
  int plotWidth = std::max(1, width() - kLeftAxis - kRightAxis);
  double step = static_cast<double>(plotWidth) / std::max(1, sessionMinutes() - 1);
  // Rounds to the nearest slot with the drawing's step; positions well left of the plot or past
  // the session's end clear the cursor.
  int slot = static_cast<int>(std::lround((event->position().x() - kLeftAxis) / step));
  int cursor = slot >= 0 && slot < sessionMinutes() ? slot : -1;
  if (cursor != m_cursor) {
    m_cursor = cursor;
    update();
  }
}

void TimeShareChart::leaveEvent(QEvent*) {
  // Leaving the widget clears the crosshair.
  m_cursor = -1;
  update();
}

}  // namespace velmora::components
