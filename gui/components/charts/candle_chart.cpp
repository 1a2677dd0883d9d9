/*
 * Draws a candlestick chart with volume bars and four moving averages into a cached image that is
 * redrawn only where marked stale. addPacket replaces the bars and addData folds live quotes into
 * the last bar or appends one; both refresh the parsed figures and averages that painting reads
 * instead of the bar strings. Changes mark regions through redrawAll or redrawPart, and paintEvent
 * has refreshPicture redraw them, widening to the whole widget when the price scale changed, then
 * draws the legend and crosshair over the image. m_first and m_visible select the bars on screen.
 */
#include "gui/components/charts/candle_chart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "gui/components/charts/chart_painting.h"

namespace velmora::components {

namespace {

using namespace chartpaint;

// Width right of the plot that holds the price and volume labels.
constexpr int kAxisWidth = 64;
constexpr int kStripHeight = 20;
// Height under the volume pane for the time labels, drawn with their baseline at height() - 4.
constexpr int kTimeAxisHeight = 18;

struct PeriodButton {
  const char* text;
  int period;
};
// Buttons of the strip, left to right. stripHit and drawStrip lay them out with the same widths,
// so both must change together; the period is what PeriodChosen raises and what marks the current
// button against m_period.
constexpr PeriodButton kPeriods[] = {{QT_TRANSLATE_NOOP("velmora::components::CandleChart", "日线"), 0},
                                     {QT_TRANSLATE_NOOP("velmora::components::CandleChart", "周线"), 5040},
                                     {QT_TRANSLATE_NOOP("velmora::components::CandleChart", "月线"), 43200},
                                     {QT_TRANSLATE_NOOP("velmora::components::CandleChart", "1分"), 1},
                                     {QT_TRANSLATE_NOOP("velmora::components::CandleChart", "5分"), 5},
                                     {QT_TRANSLATE_NOOP("velmora::components::CandleChart", "15分"), 15},
                                     {QT_TRANSLATE_NOOP("velmora::components::CandleChart", "30分"), 30},
                                     {QT_TRANSLATE_NOOP("velmora::components::CandleChart", "60分"), 60}};

// The periods keyed by date alone; every other period is keyed by date and minute.
bool isDayPeriod(int period) {
  return period == 0 || period == 5040 || period == 43200;
}

// The key a live quote stamped "yyyymmdd HH:MM:SS" belongs to for the period.
std::string keyForStamp(const std::string& stamp, int period) {
  // A stamp too short for a date, or for a time when the period needs one, gives an empty key,
  // which addData drops.
  if (stamp.size() < 8) return {};
  std::string date = stamp.substr(0, 8);
  if (isDayPeriod(period)) return date;
  if (stamp.size() < 14) return {};
  // Hours sit at 9-10 and minutes at 12-13. For period 5 and 09:37 this is 577, floored by 577 % 5
  // to 575, giving "09:35" after the date; step keeps the modulo off a non-positive period.
  int minutes = std::atoi(stamp.substr(9, 2).c_str()) * 60 + std::atoi(stamp.substr(12, 2).c_str());
  int step = period > 0 ? period : 1;
  minutes -= minutes % step;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return date + " " + text;
}

}  // namespace

CandleChart::CandleChart(QWidget* parent) : QWidget(parent) {
  // The image covers every pixel of the widget, so Qt need not clear it before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Tracking lets mouseMoveEvent move the crosshair without a button held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
}

void CandleChart::setPrecision(int precision) {
  if (precision == m_precision) return;
  // Clamped to 0..8 digits; the price labels, the legend and the title all use it, hence the full
  // redraw.
  m_precision = std::clamp(precision, 0, 8);
  redrawAll();
}

void CandleChart::setTitleInfo(const ChartTitleInfo& info) {
  // Only the strip shows the title, so only it is marked stale.
  if (info == m_title) return;
  m_title = info;
  redrawPart(stripRect());
}

void CandleChart::setNotice(const QString& text) {
  m_notice = text;
  redrawAll();
}

void CandleChart::addPacket(const market::BarList& bars) {
  // header[2] carries the period; atoi gives 0, the day period, for text that is not a number.
  m_bars = bars.bars;
  m_period = std::atoi(bars.header[2].c_str());
  m_notice.clear();
  recompute();
  // A new load always shows the newest bars, whatever was in view before.
  showNewest();
  redrawAll();
}

void CandleChart::addData(const market::Quote& latest) {
  double last = 0;
  // A quote without a parsable last price or a usable stamp changes nothing.
  if (!toDouble(latest.last, last)) return;
  std::string key = keyForStamp(latest.stamp, m_period);
  if (key.empty()) return;
  // Taken before any bar is added: the view follows new bars only if it already reached the newest
  // one.
  bool following = m_first + m_visible >= barCount();
  // Keys compare as strings, which orders them in time because their fields have fixed widths; a
  // larger key opens a new bar at the last price.
  if (m_bars.empty() || m_bars.back().key < key) {
    market::BarNode node;
    node.key = key;
    node.open = node.high = node.low = node.close = latest.last;
    if (m_period == 0) {
      // Today's day bar is the day's figures of the live quote.
      if (!latest.open.empty()) node.open = latest.open;
      if (!latest.high.empty()) node.high = latest.high;
      if (!latest.low.empty()) node.low = latest.low;
    }
    // Day periods take the quote's cumulative volume; minute bars start from the current hand.
    node.volume = isDayPeriod(m_period) ? latest.volume : latest.currentHand;
    // sequence is the bar's index among the bars.
    node.sequence = barCount();
    m_bars.push_back(std::move(node));
  } else if (m_bars.back().key == key) {
    market::BarNode& bar = m_bars.back();
    // Read before close is overwritten, so f still holds the previous high, low and volume.
    Figures f = figuresOf(bar);
    bar.close = latest.last;
    // A bar whose prices do not parse takes the last price as its new high and low.
    if (!f.valid || last > f.high) bar.high = latest.last;
    if (!f.valid || last < f.low) bar.low = latest.last;
    if (isDayPeriod(m_period)) {
      if (!latest.volume.empty()) bar.volume = latest.volume;
    } else {
      // Minute bars add each quote's current hand to the volume so far; 1200 plus a hand of 30
      // gives "1230".
      double volume = f.volume;
      double hand = 0;
      if (toDouble(latest.currentHand, hand)) bar.volume = QString::number(volume + hand, 'f', 0).toStdString();
    }
    bar.direction = market::barDirection(bar.open, bar.close);
  } else {
    return;  // older than the last bar: the load is newer than the quote
  }
  // Only the last bar's figures and averages can have changed, so the tail recompute suffices.
  recomputeTail();
  if (following) showNewest();
  lastBarChanged();
}

void CandleChart::operate(int what, int how) {
  // Only what 1 is handled; how 1 zooms in and any other value zooms out.
  if (what != 1) return;
  zoom(how == 1);
}

void CandleChart::keyDown(int key) {
  switch (key) {
    case Qt::Key_Up:
      zoom(true);
      break;
    case Qt::Key_Down:
      zoom(false);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (m_bars.empty()) return;
      int step = key == Qt::Key_Left ? -1 : 1;
      // The first arrow press starts from the last visible bar.
      if (m_cursor < 0) m_cursor = std::min(barCount(), m_first + m_visible) - 1;
      int next = m_cursor + step;
      // Stepping left of the first bar asks for older bars instead of moving.
      if (next < 0) {
        m_events.raise(ChartEvent::MoreBars);
        return;
      }
      m_cursor = std::min(next, barCount() - 1);
      // Scrolls just far enough to keep the cursor in view, at either edge.
      if (m_cursor < m_first) scrollBy(m_cursor - m_first);
      if (m_cursor >= m_first + m_visible) scrollBy(m_cursor - (m_first + m_visible) + 1);
      update();
      break;
    }
    case Qt::Key_Escape:
      m_cursor = -1;
      update();
      break;
    default:
      break;
  }
}

const market::BarNode* CandleChart::bar(int index) const {
  // Null for any index outside 0..barCount()-1.
  return index >= 0 && index < barCount() ? &m_bars[static_cast<std::size_t>(index)] : nullptr;
}

double CandleChart::movingAverage(int line, int index) const {
  // NaN for a line outside 0..3 or an index outside the bars, just as for an average lacking valid
  // closes.
  if (line < 0 || line > 3 || index < 0 || index >= barCount()) return std::nan("");
  return m_ma[line][static_cast<std::size_t>(index)];
}

CandleChart::Figures CandleChart::figuresOf(const market::BarNode& bar) const {
  Figures f;
  // Valid only when all four prices parse; an unparsable volume counts as 0 and does not
  // invalidate the bar.
  f.valid = toDouble(bar.open, f.open) && toDouble(bar.high, f.high) && toDouble(bar.low, f.low) &&
            toDouble(bar.close, f.close);
  if (!toDouble(bar.volume, f.volume)) f.volume = 0;
  if (f.valid) {
    // A bar whose high and low do not hold its open and close is drawn by
    // the prices it has.
    f.high = std::max({f.high, f.open, f.close});
    f.low = std::min({f.low, f.open, f.close});
  }
  return f;
}

void CandleChart::recompute() {
  m_figures.clear();
  m_figures.reserve(m_bars.size());
  for (const auto& b : m_bars) m_figures.push_back(figuresOf(b));
  // Each average keeps a sliding sum over the last n bars and counts only valid closes, so it is
  // set only when all n are valid. With n 5, an unparsable bar at index 7 leaves the averages of
  // indexes 7 to 11 NaN.
  for (int line = 0; line < 4; ++line) {
    auto& ma = m_ma[line];
    ma.assign(m_bars.size(), std::nan(""));
    int n = kMaPeriods[line];
    double sum = 0;
    int count = 0;  // valid closes in the window
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
      if (m_figures[i].valid) {
        sum += m_figures[i].close;
        ++count;
      }
      // Takes out the bar leaving the window, but only if it had been counted.
      if (i >= static_cast<std::size_t>(n) && m_figures[i - static_cast<std::size_t>(n)].valid) {
        sum -= m_figures[i - static_cast<std::size_t>(n)].close;
        --count;
      }
      if (i + 1 >= static_cast<std::size_t>(n) && count == n) ma[i] = sum / n;
    }
  }
}

void CandleChart::recomputeTail() {
  // Only the last bar changed or was added: its figures and averages.
  if (m_figures.size() + 1 == m_bars.size()) m_figures.push_back({});
  if (m_figures.size() != m_bars.size()) {
    recompute();
    return;
  }
  std::size_t last = m_bars.size() - 1;
  m_figures[last] = figuresOf(m_bars[last]);
  for (int line = 0; line < 4; ++line) {
    auto& ma = m_ma[line];
    // Grows by the appended bar; resize keeps the earlier averages.
    ma.resize(m_bars.size(), std::nan(""));
    std::size_t n = static_cast<std::size_t>(kMaPeriods[line]);
    ma[last] = std::nan("");
    if (last + 1 < n) continue;
    double sum = 0;
    bool ok = true;
    // Sums the last n closes directly; the first invalid one stops the loop and leaves the average
    // NaN.
    for (std::size_t i = last + 1 - n; i <= last && ok; ++i) {
      ok = m_figures[i].valid;
      sum += m_figures[i].close;
    }
    if (ok) ma[last] = sum / static_cast<double>(n);
  }
}

void CandleChart::zoom(bool in) {
  int newest = m_first + m_visible;
  // Zooming in keeps four fifths of the bars and zooming out adds a quarter, at least one, so 100
  // visible becomes 80 or 125. No more than the bars are shown, yet never fewer than kMinVisible.
  int visible = in ? std::max(kMinVisible, m_visible * 4 / 5) : std::max(m_visible + 1, m_visible * 5 / 4);
  visible = std::min(visible, std::max(kMinVisible, barCount()));
  m_visible = visible;
  // Keeps the right edge: with first 50, 100 visible and 150 bars, zooming in leaves 80 visible
  // from 70.
  m_first = std::max(0, std::min(newest, barCount()) - m_visible);
  redrawAll();
}

void CandleChart::scrollBy(int bars) {
  int first = m_first + bars;
  // Scrolling past the oldest bar stops at 0 and asks for more bars; the right end stops where the
  // newest bar is the last visible.
  if (first < 0) {
    m_first = 0;
    m_events.raise(ChartEvent::MoreBars);
  } else {
    m_first = std::min(first, std::max(0, barCount() - m_visible));
  }
  redrawAll();
}

void CandleChart::showNewest() {
  m_first = std::max(0, barCount() - m_visible);
}

QRect CandleChart::stripRect() const {
  return QRect(0, 0, width(), kStripHeight);
}

QRect CandleChart::plotRect() const {
  // The 16 pixels under the strip hold the legend; the price plot takes three quarters of the
  // space above the time axis, and the volume pane begins 16 pixels below it.
  int top = kStripHeight + 16;
  int bottom = height() - kTimeAxisHeight;
  int priceHeight = (bottom - top) * 3 / 4;
  return QRect(0, top, std::max(1, width() - kAxisWidth), std::max(1, priceHeight - 4));
}

QRect CandleChart::volumeRect() const {
  QRect price = plotRect();
  int top = price.bottom() + 16;
  return QRect(0, top, price.width(), std::max(1, height() - kTimeAxisHeight - top));
}

int CandleChart::barAtX(int x) const {
  QRect plot = plotRect();
  if (m_visible <= 0 || x < plot.left() || x > plot.right()) return -1;
  // Columns are equal shares of the plot width: 400 pixels and 100 visible bars give 4 each, so a
  // point 10 pixels in is bar m_first + 2. Past the last bar gives -1.
  double spacing = static_cast<double>(plot.width()) / m_visible;
  int index = m_first + static_cast<int>((x - plot.left()) / spacing);
  return index < barCount() ? index : -1;
}

int CandleChart::stripHit(QPoint p) const {
  if (!stripRect().contains(p)) return -1;
  // Same layout as drawStrip: text width plus 12, with 2 pixels between buttons.
  int x = 4;
  QFontMetrics metrics(axisFont());
  for (int i = 0; i < static_cast<int>(std::size(kPeriods)); ++i) {
    int w = metrics.horizontalAdvance(tr(kPeriods[i].text)) + 12;
    if (p.x() >= x && p.x() < x + w) return i;
    x += w + 2;
  }
  return -1;
}

void CandleChart::drawStrip(QPainter& p) {
  QRect strip = stripRect();
  p.fillRect(strip, QColor(18, 18, 22));
  p.setFont(axisFont());
  QFontMetrics metrics(p.font());
  int x = 4;
  for (const auto& button : kPeriods) {
    QString text = tr(button.text);
    int w = metrics.horizontalAdvance(text) + 12;
    QRect r(x, 2, w, strip.height() - 4);
    bool current = button.period == m_period;
    p.fillRect(r, current ? QColor(120, 0, 0) : QColor(36, 36, 44));
    p.setPen(current ? QColor(255, 220, 120) : kAxisText);
    p.drawText(r, Qt::AlignCenter, text);
    x += w + 2;
  }
  // Title: name and the day's figures.
  QString title = fromUtf8(m_title.name());
  double last = 0;
  double prev = 0;
  if (toDouble(m_title.texts[1], last)) {
    title += QStringLiteral("  ") + priceText(last, m_precision);
    // The price is coloured against the previous close; without either figure it takes the equal
    // colour.
    p.setPen(toDouble(m_title.prevClose(), prev) ? priceColour(last, prev) : kEqual);
  } else {
    p.setPen(kEqual);
  }
  // The title starts 12 pixels past the last button and takes the rest of the strip.
  p.drawText(QRect(x + 12, 0, std::max(0, width() - x - 12), strip.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
}

QRect CandleChart::legendRect() const {
  QRect plot = plotRect();
  return QRect(0, kStripHeight, width(), plot.top() - kStripHeight);
}

chartpaint::BarAxis CandleChart::barAxis() const {
  QRect plot = plotRect();
  // Spacing divides by at least one visible bar, never by zero.
  return {static_cast<double>(plot.left()), static_cast<double>(plot.width()) / std::max(1, m_visible), m_first};
}

CandleChart::Scale CandleChart::currentScale() const {
  Scale s;
  s.size = size();
  s.first = m_first;
  s.end = std::min(barCount(), m_first + m_visible);
  // Only the visible bars count, and the averages widen the range so their lines stay in the plot.
  // With no valid bar, high stays below low, which drawPicture and drawOverlay take as nothing to
  // draw.
  double high = -1e300, low = 1e300, maxVolume = 0;
  for (int i = m_first; i < s.end; ++i) {
    const Figures& f = m_figures[static_cast<std::size_t>(i)];
    if (!f.valid) continue;
    high = std::max(high, f.high);
    low = std::min(low, f.low);
    maxVolume = std::max(maxVolume, f.volume);
    for (const auto& ma : m_ma) {
      double v = ma[static_cast<std::size_t>(i)];
      if (!std::isnan(v)) {
        high = std::max(high, v);
        low = std::min(low, v);
      }
    }
  }
  s.high = high;
  s.low = low;
  s.maxVolume = maxVolume;
  return s;
}

// Two scales alike but for their largest volume place every price the same, so only the volume
// pane differs.
bool CandleChart::sameExceptVolume(const Scale& a, const Scale& b) {
  Scale c = a;
  c.maxVolume = b.maxVolume;
  return c == b;
}

// The volume bars, their frame and the largest volume's label; the tallest
// bar reaches a pixel above the frame.
QRect CandleChart::volumePane() const {
  QRect volume = volumeRect();
  return QRect(QPoint(0, volume.top() - 2), QPoint(width() - 1, volume.bottom() + 1));
}

void CandleChart::redrawAll() {
  // m_stale gathers what refreshPicture must redraw into the image before the next paint.
  m_stale = QRegion(rect());
  update();
}

void CandleChart::redrawPart(const QRect& area) {
  m_stale += area;
  update(area);
}

void CandleChart::lastBarChanged() {
  Scale now = currentScale();
  if (!sameExceptVolume(now, m_drawn)) {
    // Another price scale, a shifted view or a new bar on screen move every
    // bar.
    redrawAll();
    return;
  }
  int last = barCount() - 1;
  if (last >= now.end) return;  // off screen
  // A new largest volume rescales the volume pane alone.
  if (now.maxVolume != m_drawn.maxVolume) redrawPart(volumePane());
  // Only the last bar's column changed, and the averages' lines into it.
  chartpaint::BarAxis axis = barAxis();
  // Redraws from a column left of the last bar, so the average lines joining the bar before to it
  // are redrawn too; when that column is the first visible, from the widget's left edge.
  int from = chartpaint::columnStartBefore(axis, last);
  QRect plot = plotRect();
  int left = from > axis.first ? static_cast<int>(std::floor(axis.centre(from))) - 2 : 0;
  redrawPart(QRect(QPoint(std::max(0, left), plot.top()), QPoint(plot.right() + 2, volumeRect().bottom() + 1)));
  // The legend shows the last bar's averages; the crosshair may sit on it.
  if (m_cursor >= 0) {
    update();
  } else {
    update(legendRect());
  }
}

void CandleChart::resizeEvent(QResizeEvent*) {
  // A new size moves every rectangle, so all of it is stale.
  m_stale = QRegion(rect());
}

void CandleChart::refreshPicture() {
  // The image is held in device pixels; a new size or pixel ratio needs a new image and a full
  // redraw.
  qreal ratio = devicePixelRatioF();
  QSize pixels = size() * ratio;
  if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio) {
    m_picture = QImage(pixels, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
    m_stale = QRegion(rect());
  }
  if (m_stale.isEmpty()) return;
  Scale scale = currentScale();
  // A partial redraw is kept only at the drawn scale, or when the volume alone changed and the
  // whole volume pane is already stale.
  bool fits = scale == m_drawn ||
              (sameExceptVolume(scale, m_drawn) && m_stale.intersected(volumePane()) == QRegion(volumePane()));
  if (!fits && m_stale != QRegion(rect())) {
    // A part drawn at another scale would not fit the rest.
    m_stale = QRegion(rect());
    update();
  }
  QPainter p(&m_picture);
  int fromBar = scale.first;
  if (m_stale != QRegion(rect())) {
    p.setClipRegion(m_stale);
    chartpaint::BarAxis axis = barAxis();
    QRect bars(QPoint(0, plotRect().top()), QPoint(width(), volumeRect().bottom() + 1));
    QRect bounds = m_stale.intersected(bars).boundingRect();
    if (bounds.isEmpty()) {
      fromBar = scale.end;  // the strip alone
    } else {
      // Turns the stale area's left edge, less a 4 pixel margin, into the bar index before it,
      // clamped to the visible bars, so the bars overlapping that edge are drawn again.
      int near = m_first + static_cast<int>((bounds.left() - 4 - axis.left) / axis.spacing) - 1;
      fromBar =
          chartpaint::columnStartBefore(axis, std::clamp(near, scale.first, std::max(scale.first, scale.end - 1)));
    }
  }
  drawPicture(p, scale, fromBar);
  // Remembered so that the next change and drawOverlay compare with what the image shows.
  m_drawn = scale;
  m_stale = QRegion();
}

void CandleChart::paintEvent(QPaintEvent* event) {
  refreshPicture();
  QPainter p(this);
  // The overlay is drawn afresh on each paint, over the image, so moving the crosshair needs no
  // redraw of the image.
  p.setClipRegion(event->region());
  p.drawImage(0, 0, m_picture);
  drawOverlay(p);
}

// Everything but the legend and the crosshair; the bars only from `fromBar`
// on, for a part whose left edge lies past the bars before.
void CandleChart::drawPicture(QPainter& p, const Scale& scale, int fromBar) {
  // Fills the whole image, but the clip set by refreshPicture keeps areas that are not stale as
  // they were.
  p.fillRect(rect(), kBackground);
  drawStrip(p);
  p.setFont(axisFont());
  QRect plot = plotRect();
  QRect volume = volumeRect();
  p.setPen(kFrame);
  p.drawRect(plot.adjusted(0, 0, 0, 0));
  p.drawRect(volume);
  p.drawLine(plot.right() + 1, plot.top(), plot.right() + 1, volume.bottom());

  int end = scale.end;
  // No bar on screen: the frame and the notice only.
  if (scale.first >= end) {
    p.setPen(kAxisText);
    p.drawText(plot, Qt::AlignCenter, m_notice);
    return;
  }
  double high = scale.high, low = scale.low, maxVolume = scale.maxVolume;
  if (high < low) return;
  // A flat range is widened by 1 each way, then given 5% margin on each side, so 8 to 10 becomes
  // 7.9 to 10.1.
  if (high == low) {
    high += 1;
    low -= 1;
  }
  double margin = (high - low) * 0.05;
  high += margin;
  low -= margin;
  auto yOf = [&](double price) { return plot.top() + (high - price) / (high - low) * plot.height(); };
  // Volume bars rise from the pane's bottom, and the largest reaches its top.
  auto yOfVolume = [&](double v) { return volume.bottom() - (maxVolume > 0 ? v / maxVolume * volume.height() : 0); };

  // Grid and price axis.
  p.setPen(QPen(kGrid, 1, Qt::DotLine));
  for (int i = 1; i < 5; ++i) {
    int y = plot.top() + plot.height() * i / 5;
    p.drawLine(plot.left(), y, plot.right(), y);
  }
  p.setPen(kAxisText);
  for (int i = 0; i <= 5; ++i) {
    int y = plot.top() + plot.height() * i / 5;
    double price = high - (high - low) * i / 5;
    p.drawText(QRect(plot.right() + 4, y - 8, kAxisWidth - 6, 16), Qt::AlignLeft | Qt::AlignVCenter,
               priceText(price, m_precision));
  }
  if (maxVolume > 0) {
    p.drawText(QRect(volume.right() + 4, volume.top(), kAxisWidth - 6, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(maxVolume, 'f', 0));
  }

  // Candles and volume bars, batched by colour, one per pixel column.
  chartpaint::BarAxis axis = barAxis();
  double spacing = axis.spacing;
  // Bodies take 70% of a column, at least one pixel.
  double body = std::max(1.0, spacing * 0.7);
  std::vector<CandleColumn> columns = candleColumns(m_figures, axis, fromBar, end);
  // Wicks and bars go in as whole-pixel rectangles: the same pixels as the
  // lines and fractional rectangles, at a fraction of their cost.
  QVector<QRect> riseWicks, fallWicks, equalWicks, riseVolumeFills, fallVolumes;
  QVector<QLineF> equalTicks;
  QVector<QRectF> riseBodies, fallBodies, riseVolumes;
  auto reserve = static_cast<qsizetype>(columns.size());
  riseWicks.reserve(reserve);
  fallWicks.reserve(reserve);
  riseVolumeFills.reserve(reserve);
  fallVolumes.reserve(reserve);
  for (const CandleColumn& c : columns) {
    bool rise = c.close > c.open;
    bool fall = c.close < c.open;
    QRect wick = verticalLinePixels(c.centre, yOf(c.high), yOf(c.low));
    double top = yOf(std::max(c.open, c.close));
    double bottom = yOf(std::min(c.open, c.close));
    QRectF bodyRect(c.centre - body / 2, top, body, std::max(1.0, bottom - top));
    double volumeTop = yOfVolume(c.volume);
    QRectF volumeBar(c.centre - body / 2, volumeTop, body, volume.bottom() - volumeTop);
    // Rise bodies need 2 pixels to show hollow, so narrower bars show the wick only; rise volumes
    // are hollow from 3 pixels and filled below that.
    if (rise) {
      riseWicks.push_back(wick);
      if (body >= 2) riseBodies.push_back(bodyRect);
      if (body >= 3) {
        riseVolumes.push_back(volumeBar);
      } else {
        riseVolumeFills.push_back(filledPixels(volumeBar));
      }
    } else {
      (fall ? fallWicks : equalWicks).push_back(wick);
      if (fall && body >= 2) {
        fallBodies.push_back(bodyRect);
      } else if (!fall) {
        // An unchanged bar gets a horizontal tick at its open and close.
        equalTicks.push_back(QLineF(c.centre - body / 2, top, c.centre + body / 2, top));
      }
      fallVolumes.push_back(filledPixels(volumeBar));
    }
  }
  PixelFill pixels(p);
  // Wicks go first; the hollow rise bodies, brushed with the background, then cover the part of
  // the wick inside them.
  for (const QRect& r : riseWicks) pixels.fill(r, kRise);
  p.setPen(kRise);
  p.setBrush(kBackground);
  p.drawRects(riseBodies);  // hollow red body, as the boards draw a rise
  for (const QRect& r : fallWicks) pixels.fill(r, kFall);
  for (const auto& r : fallBodies) pixels.fill(filledPixels(r), kFallBody);
  for (const QRect& r : equalWicks) pixels.fill(r, kEqual);
  p.setPen(kEqual);
  p.drawLines(equalTicks);
  p.setPen(kRise);
  p.setBrush(kBackground);
  p.drawRects(riseVolumes);
  for (const QRect& r : riseVolumeFills) pixels.fill(r, kRise);
  for (const QRect& r : fallVolumes) pixels.fill(r, kFallBody);
  p.setBrush(Qt::NoBrush);

  // Moving averages, thinned per pixel column the same way; with more bars
  // than pixels each column's run of the line is filled in one go.
  p.setRenderHint(QPainter::Antialiasing, spacing > 2);
  for (int line = 0; line < 4; ++line) {
    p.setPen(kMa[line]);
    for (QPolygonF& poly : columnPolylines(m_ma[line], axis, fromBar, end)) {
      for (QPointF& point : poly) point.setY(yOf(point.y()));
      // With columns under a pixel wide, each line becomes runs of filled pixels.
      if (spacing < 1) {
        for (const QRect& r : columnRuns(poly)) pixels.fill(r, kMa[line]);
      } else {
        p.drawPolyline(poly);
      }
    }
  }
  p.setRenderHint(QPainter::Antialiasing, false);

  // Time axis: a few keys spread over the width.
  p.setPen(kAxisText);
  // One label per 140 pixels of plot: 700 pixels give 5 intervals and 6 keys, the first and last
  // visible bars among them.
  int labels = std::max(1, plot.width() / 140);
  for (int k = 0; k <= labels; ++k) {
    int i = m_first + (end - 1 - m_first) * k / labels;
    const std::string& key = m_bars[static_cast<std::size_t>(i)].key;
    int x = static_cast<int>(axis.centre(i));
    // A minute key "yyyymmdd HH:MM" shows as "mmdd HH:MM"; a day key shows as it is.
    QString text = fromUtf8(key.size() > 9 ? key.substr(4, 4) + key.substr(8) : key);
    int w = p.fontMetrics().horizontalAdvance(text);
    // Centred on its bar but kept inside the plot.
    x = std::clamp(x - w / 2, 0, std::max(0, plot.right() - w));
    p.drawText(x, height() - 4, text);
  }
}

// The averages legend and the crosshair with its figures, over the picture.
void CandleChart::drawOverlay(QPainter& p) {
  // Uses the scale last drawn so the overlay matches the image.
  int end = m_drawn.end;
  if (m_drawn.first >= end || m_drawn.high < m_drawn.low) return;
  p.setFont(axisFont());
  int lx = 4;
  // The legend follows the cursor while it is on screen, else the last visible bar.
  int index = m_cursor >= m_first && m_cursor < end ? m_cursor : end - 1;
  for (int line = 0; line < 4; ++line) {
    double v = m_ma[line][static_cast<std::size_t>(index)];
    QString text = QStringLiteral("MA%1:%2")
                       .arg(kMaPeriods[line])
                       .arg(std::isnan(v) ? QStringLiteral("--") : priceText(v, m_precision));
    p.setPen(kMa[line]);
    p.drawText(lx, kStripHeight + 13, text);
    lx += p.fontMetrics().horizontalAdvance(text) + 14;
  }

  if (m_cursor >= m_first && m_cursor < end) {
    QRect plot = plotRect();
    double high = m_drawn.high, low = m_drawn.low;
    // Same price mapping as drawPicture, so the line lands on the drawn close.
    if (high == low) {
      high += 1;
      low -= 1;
    }
    double margin = (high - low) * 0.05;
    high += margin;
    low -= margin;
    int x = static_cast<int>(barAxis().centre(m_cursor));
    p.setPen(QPen(kCrosshair, 1, Qt::DashLine));
    p.drawLine(x, plot.top(), x, volumeRect().bottom());
    const Figures& f = m_figures[static_cast<std::size_t>(m_cursor)];
    // The horizontal line marks the close; an unparsable bar gets the vertical line only.
    if (f.valid) {
      int y = static_cast<int>(plot.top() + (high - f.close) / (high - low) * plot.height());
      p.drawLine(plot.left(), y, plot.right(), y);
    }
    drawInfo(p, m_cursor);
  }
}

void CandleChart::drawInfo(QPainter& p, int index) {
  const market::BarNode& b = m_bars[static_cast<std::size_t>(index)];
  const Figures& f = m_figures[static_cast<std::size_t>(index)];
  QStringList lines{fromUtf8(b.key)};
  auto add = [&](const QString& label, const std::string& value, double number) {
    // Parsed figures are shown at the chart's precision, otherwise the bar's text as received.
    lines << label + (f.valid ? priceText(number, m_precision) : fromUtf8(value));
  };
  add(tr("开 "), b.open, f.open);
  add(tr("高 "), b.high, f.high);
  add(tr("低 "), b.low, f.low);
  add(tr("收 "), b.close, f.close);
  lines << tr("量 ") + fromUtf8(b.volume);
  QFontMetrics metrics(p.font());
  int w = 0;
  for (const auto& l : lines) w = std::max(w, metrics.horizontalAdvance(l));
  QRect plot = plotRect();
  // The box goes to the side away from the mouse so it does not cover the bar under it.
  int x = m_mouse.x() < plot.center().x() ? plot.right() - w - 16 : plot.left() + 4;
  QRect box(x, plot.top() + 4, w + 12, static_cast<int>(lines.size()) * 16 + 6);
  p.fillRect(box, QColor(10, 10, 30, 230));
  p.setPen(kFrame);
  p.drawRect(box);
  p.setPen(kAxisText);
  for (int i = 0; i < lines.size(); ++i) p.drawText(box.left() + 6, box.top() + 16 * (i + 1), lines[i]);
}

void CandleChart::mouseMoveEvent(QMouseEvent* event) {
  m_mouse = event->position().toPoint();
  // While the left button is held, the cursor stays where it is.
  if (event->buttons() & Qt::LeftButton) return;
  int index = barAtX(m_mouse.x());
  if (index != m_cursor) {
    m_cursor = index;
    update();
  }
}

void CandleChart::mousePressEvent(QMouseEvent* event) {
  setFocus();
  int hit = stripHit(event->position().toPoint());
  // A left click on a period button only raises PeriodChosen; m_period changes only with the next
  // addPacket.
  if (hit >= 0 && event->button() == Qt::LeftButton) {
    m_events.raise(ChartEvent::PeriodChosen, kPeriods[hit].period);
    return;
  }
  QWidget::mousePressEvent(event);
}

void CandleChart::leaveEvent(QEvent*) {
  // Leaving the widget hides the crosshair and brings the legend back to the last visible bar.
  m_cursor = -1;
  update();
}

void CandleChart::wheelEvent(QWheelEvent* event) {
  int delta = event->angleDelta().y();
  // Wheel up zooms in and down zooms out, one step per event whatever its size.
  if (delta != 0) zoom(delta > 0);
}

void CandleChart::keyPressEvent(QKeyEvent* event) {
  keyDown(event->key());
}

}  // namespace velmora::components
