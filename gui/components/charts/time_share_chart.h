#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "client/market/bar_list.h"
#include "client/records/quote.h"
#include "gui/components/charts/chart_events.h"

namespace velmora::components {

// The time-share chart: the price line and the average-price line over the
// session, volume bars below, the previous close as the zero line with the
// percentage on the right axis. One point per minute of the session, from
// the open to the close (a session may run past midnight). GUI thread.
class TimeShareChart final : public QWidget {
  Q_OBJECT
 public:
  explicit TimeShareChart(QWidget* parent = nullptr);

  void registerMessage(int eventIndex, int messageId) { m_events.registerMessage(eventIndex, messageId); }
  void setEventSink(ChartEventSink sink) { m_events.setSink(std::move(sink)); }
  void setPrecision(int precision);
  void setTitleInfo(const ChartTitleInfo& info);
  // "HH:MM:SS" each; a close not after the open runs into the next day.
  void setOpeMarketTime(const std::string& open, const std::string& close);
  // The day's minute bars ("yyyymmdd HH:MM" keys); replaces what is shown.
  void addTradePacket(const market::BarList& bars);
  // The live quote (stamp "yyyymmdd HH:MM:SS"): its minute takes the price.
  void addTradeRealData(const market::Quote& latest);
  void setNotice(const QString& text);

  int sessionMinutes() const { return static_cast<int>(m_points.size()); }
  // Price, average and volume of the session minute; NaN price when empty.
  struct Point {
    double price;
    double average;
    double volume;
  };
  Point point(int minute) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // What every drawn point depends on besides its own figures.
  struct Scale {
    bool empty = true;  // nothing to draw but the notice
    double high = 0, low = 0, prevClose = 0, maxVolume = 0;
    bool havePrev = false;
    QSize size;
    bool operator==(const Scale&) const = default;
  };
  Scale currentScale() const;
  QRect plotRect() const;
  QRect volumeRect() const;
  // The picture without the cursor is kept in m_picture; these mark parts
  // of it to draw again and schedule their repaint.
  void redrawAll();
  void minuteChanged(int slot);
  void refreshPicture();
  void drawPicture(QPainter& p, const Scale& scale, int fromSlot);
  void drawCursor(QPainter& p);
  int slotOf(int minuteOfDay) const;
  void resetPoints();
  void recomputeAverages(int from);

  ChartEventTable m_events;
  int m_precision = 2;
  ChartTitleInfo m_title;
  QString m_notice;
  int m_openMinute = 6 * 60;
  int m_closeMinute = 5 * 60;
  std::vector<Point> m_points;
  std::vector<double> m_amount;  // price x volume per minute, for the average
  int m_lastFilled = -1;
  int m_cursor = -1;
  QImage m_picture;
  QRegion m_stale;  // parts of m_picture to draw again
  Scale m_drawn;    // the scale m_picture is drawn at
};

}  // namespace velmora::components
