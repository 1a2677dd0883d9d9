#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "client/market/bar_list.h"
#include "client/records/quote.h"
#include "gui/components/charts/chart_columns.h"
#include "gui/components/charts/chart_events.h"

namespace velmora::components {

// The candlestick chart: candles (red up, cyan down), volume bars below,
// moving averages of 5, 10, 20 and 60 bars, a crosshair with the bar's
// figures, zoom, scrolling back (asks for more bars at the oldest one), a
// period strip, and the last bar following the live quote. GUI thread.
class CandleChart final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMinVisible = 10;
  static constexpr int kMaPeriods[4] = {5, 10, 20, 60};

  explicit CandleChart(QWidget* parent = nullptr);

  void registerMessage(int eventIndex, int messageId) { m_events.registerMessage(eventIndex, messageId); }
  void setEventSink(ChartEventSink sink) { m_events.setSink(std::move(sink)); }
  void setPrecision(int precision);
  void setTitleInfo(const ChartTitleInfo& info);
  // A whole load: the bars replace what is shown; the view shows the newest.
  void addPacket(const market::BarList& bars);
  // The live quote: updates the last bar, or starts a new one when the
  // quote's time is past it.
  void addData(const market::Quote& latest);
  // (1, 1) zoom in, (1, 2) zoom out.
  void operate(int what, int how);
  // Keys the host passes on while the chart has the focus: left and right
  // move the crosshair (scrolling at the edges), up and down zoom.
  void keyDown(int key);
  // Shown in the middle when there is nothing to draw ("未获取到数据！").
  void setNotice(const QString& text);

  int barCount() const { return static_cast<int>(m_bars.size()); }
  int visibleCount() const { return m_visible; }
  int firstVisible() const { return m_first; }
  int period() const { return m_period; }
  const market::BarNode* bar(int index) const;
  double movingAverage(int line, int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  using Figures = chartpaint::BarFigures;
  // What the drawn bars depend on besides the bars: a change of any of it
  // redraws everything.
  struct Scale {
    int first = 0, end = 0;
    double high = 0, low = 0, maxVolume = 0;
    QSize size;
    bool operator==(const Scale&) const = default;
  };
  void recompute();
  void recomputeTail();
  Figures figuresOf(const market::BarNode& bar) const;
  void zoom(bool in);
  void scrollBy(int bars);
  void showNewest();
  int barAtX(int x) const;
  QRect plotRect() const;
  QRect volumeRect() const;
  QRect stripRect() const;
  QRect legendRect() const;
  int stripHit(QPoint p) const;
  chartpaint::BarAxis barAxis() const;
  Scale currentScale() const;
  static bool sameExceptVolume(const Scale& a, const Scale& b);
  QRect volumePane() const;
  // The picture without the legend and the crosshair is kept in m_picture;
  // these mark parts of it to draw again and schedule their repaint.
  void redrawAll();
  void redrawPart(const QRect& area);
  void lastBarChanged();
  void refreshPicture();
  void drawPicture(QPainter& p, const Scale& scale, int fromBar);
  void drawOverlay(QPainter& p);
  void drawStrip(QPainter& p);
  void drawInfo(QPainter& p, int index);

  ChartEventTable m_events;
  int m_precision = 2;
  ChartTitleInfo m_title;
  QString m_notice;
  std::vector<market::BarNode> m_bars;
  std::vector<Figures> m_figures;
  std::vector<double> m_ma[4];
  int m_period = 0;
  int m_first = 0;
  int m_visible = 120;
  int m_cursor = -1;  // bar under the crosshair, -1 for none
  QPoint m_mouse;
  QImage m_picture;
  QRegion m_stale;  // parts of m_picture to draw again
  Scale m_drawn;    // the scale m_picture is drawn at
};

}  // namespace velmora::components
