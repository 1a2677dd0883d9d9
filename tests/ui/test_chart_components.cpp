/*
 * Tests the chart widgets on their own, without a host: the candle chart's averages, scroll-back,
 * period strip and live-quote merging; the time-share chart's minute placement; the depth ladder's
 * feed button and tick list; and the shared chartpaint helpers. Helpers build bar lists that are
 * the same on every run, and record() sends a widget's chart events into a Raised list so clicks
 * and keys can be checked by message id. The repaint tests compare two pictures after each change.
 * One is a shown chart's window, built up from in-place repaints; the other is a fresh chart given
 * the same data and rendered whole. Any area the live chart failed to repaint shows up as
 * differing pixels. paintPending() has to run after each change before the live window shows it.
 */
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "gui/components/charts/candle_chart.h"
#include "gui/components/charts/chart_columns.h"
#include "gui/components/charts/chart_painting.h"
#include "gui/components/charts/depth_ladder.h"
#include "gui/components/charts/time_share_chart.h"

using namespace velmora;
using components::ChartEvent;

namespace {

// One chart event as the sink saw it: the registered message id and the wparam argument. The
// sink's third argument is dropped.
struct Raised {
  int message;
  std::intptr_t wparam;
};

// Builds count day bars keyed from 20260101 upward, with prices rising by one per bar. Bar i opens
// at 10+i and closes at 11+i, so bar 199 closes at 210. Every bar has the same volume.
market::BarList days(int count) {
  market::BarList list;
  list.header[2] = "0";
  for (int i = 0; i < count; ++i) {
    market::BarNode b;
    b.key = std::to_string(20260101 + i);
    b.open = std::to_string(10 + i);
    b.close = std::to_string(11 + i);
    b.high = std::to_string(12 + i);
    b.low = std::to_string(9 + i);
    b.volume = "100";
    list.append(b);
  }
  return list;
}

// Registers a message id for each of five chart events and points the widget's sink at raised. The
// sink captures raised by reference, so the vector must outlive every event the widget raises.
// Tests compare raised messages against these ids.
template <class Widget>
std::vector<Raised>& record(Widget& w, std::vector<Raised>& raised) {
  w.registerMessage(static_cast<int>(ChartEvent::ToggleLadder), 1027);
  w.registerMessage(static_cast<int>(ChartEvent::DepthOff), 1029);
  w.registerMessage(static_cast<int>(ChartEvent::DepthOn), 1030);
  w.registerMessage(static_cast<int>(ChartEvent::MoreBars), 1031);
  w.registerMessage(static_cast<int>(ChartEvent::PeriodChosen), 1032);
  w.setEventSink([&raised](int m, std::intptr_t wp, std::intptr_t) { raised.push_back({m, wp}); });
  return raised;
}

TEST(CandleChart, AveragesScrollBackAndThePeriodStrip) {
  components::CandleChart chart;
  chart.resize(800, 500);
  std::vector<Raised> raised;
  record(chart, raised);
  chart.addPacket(days(200));
  // The newest bars are shown; MA5 of the last bar averages closes 206..210.
  EXPECT_EQ(chart.firstVisible() + chart.visibleCount(), 200);
  EXPECT_DOUBLE_EQ(chart.movingAverage(0, 199), 208.0);
  // The numbers show index 3 is a sixty-close average. Bar 59 averages closes 11..70 to 40.5,
  // while bar 58 has only 59 closes behind it and so gives NaN.
  EXPECT_TRUE(std::isnan(chart.movingAverage(3, 58)));
  EXPECT_DOUBLE_EQ(chart.movingAverage(3, 59), 40.5);

  // Zoomed out to everything, a step left of the oldest bar asks for more.
  while (chart.visibleCount() < 200) chart.operate(1, 2);
  // With all 200 bars in view, 201 Left presses step past the oldest bar, and the chart raises the
  // id registered for MoreBars.
  for (int i = 0; i < 201; ++i) chart.keyDown(Qt::Key_Left);
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.back().message, 1031);

  // The strip's first button is 日线, the fifth 5分.
  raised.clear();
  // The widget is shown first so the QTest click reaches it. The point (10,10) lies on the strip's
  // first button, which arrives as PeriodChosen with wparam 0.
  chart.show();
  QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].message, 1032);
  EXPECT_EQ(raised[0].wparam, 0);
}

TEST(CandleChart, TheLiveQuoteMovesTheLastBarOrStartsTheNext) {
  components::CandleChart chart;
  chart.addPacket(days(3));  // last bar 20260103: open 12, close 13, high 14, low 11
  market::Quote q;
  q.stamp = "20260103 10:00:00";
  q.last = "15.5";
  q.volume = "900";
  // The quote falls on the last bar's day, so it moves that bar. 15.5 becomes the close and, being
  // above the high of 14, the new high. The low of 11 stays, the quote's volume replaces the
  // bar's, and a close above the open of 12 makes the bar Up.
  chart.addData(q);
  ASSERT_EQ(chart.barCount(), 3);
  EXPECT_EQ(chart.bar(2)->close, "15.5");
  EXPECT_EQ(chart.bar(2)->high, "15.5");
  EXPECT_EQ(chart.bar(2)->low, "11");
  EXPECT_EQ(chart.bar(2)->volume, "900");
  EXPECT_EQ(chart.bar(2)->direction, market::BarDirection::Up);

  q.stamp = "20260104 09:00:00";
  q.last = "15";
  // A later date starts a fourth bar, whose open is the quote's price.
  chart.addData(q);
  ASSERT_EQ(chart.barCount(), 4);
  EXPECT_EQ(chart.bar(3)->key, "20260104");
  EXPECT_EQ(chart.bar(3)->open, "15");

  q.stamp = "20260102 09:00:00";  // older than the load: ignored
  q.last = "1";
  chart.addData(q);
  EXPECT_EQ(chart.barCount(), 4);
  // A price that doesn't parse leaves the newest bar as it was.
  q.last = "abc";
  q.stamp = "20260104 09:01:00";
  chart.addData(q);
  EXPECT_EQ(chart.bar(3)->close, "15");
}

// Day bars whose prices wander, keyed 19900101 + i (keys only need to grow).
market::BarList wavyDays(int count) {
  market::BarList list;
  list.header[2] = "0";
  double price = 70;
  for (int i = 0; i < count; ++i) {
    double open = price;
    // The price walks by a sine plus a slower cosine, so it is the same on every run. Each bar's
    // high and low sit 0.4 beyond its open and close, and volumes stay within 1000..5999.
    price += std::sin(i * 0.37) * 0.8 + std::cos(i * 0.05) * 0.3;
    market::BarNode b;
    b.key = std::to_string(19900101 + i);
    b.open = std::to_string(open);
    b.close = std::to_string(price);
    b.high = std::to_string(std::max(open, price) + 0.4);
    b.low = std::to_string(std::min(open, price) - 0.4);
    b.volume = std::to_string(1000 + (i * 7919) % 5000);
    list.append(b);
  }
  return list;
}

// Builds a quote for day index day at 10:00, matching the wavyDays keys. With day count-1 it lands
// in the last loaded bar; with day count it starts a new bar.
market::Quote dayQuote(int day, double last, int volume) {
  market::Quote q;
  q.stamp = std::to_string(19900101 + day) + " 10:00:00";
  q.last = std::to_string(last);
  q.volume = std::to_string(volume);
  return q;
}

// Delivers the repaints scheduled so far, as the event loop would.
void paintPending() {
  // Flushes the update requests the chart posted, then lets the event loop deliver the paint
  // events they produce.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QCoreApplication::processEvents();
}

// What the window shows: its backing store, the sum of all repaints.
QImage onScreen(QWidget& w) {
  // grabWindow reads the shown window, so pixels a change failed to repaint keep their old look;
  // the fresh chart's grab() instead renders every pixel anew. Both images are converted to RGB32
  // so pixels compare by value.
  return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

struct ChartView {
  const char* name;
  bool allBars;  // zoomed out to every bar: many bars share a pixel column
};

// Lets gtest print the parameter by its name in failure messages.
void PrintTo(const ChartView& view, std::ostream* out) {
  *out << view.name;
}

class CandleChartRepaint : public ::testing::TestWithParam<ChartView> {};

// Images of different sizes count as wholly different, that is every pixel of a.
int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return differing;
}

// After each change, what the window shows after repainting in place is the
// picture a chart drawing the same data afresh shows.
template <class Chart>
void expectRepaintsMatchFreshDrawings(const std::function<void(Chart&)>& prepare,
                                      const std::vector<std::function<void(Chart&)>>& changes) {
  // live gets every change in turn and is repainted in place after each one. For change i, a new
  // chart gets the same preparation plus changes 0..i, so the work grows with the square of the
  // number of changes.
  Chart live;
  prepare(live);
  live.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&live));
  paintPending();
  for (std::size_t i = 0; i < changes.size(); ++i) {
    changes[i](live);
    paintPending();
    Chart fresh;
    prepare(fresh);
    // The fresh chart is shown and exposed before its changes, so it goes through the same shown
    // state that live did.
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    for (std::size_t k = 0; k <= i; ++k) changes[k](fresh);
    // The fresh picture is rendered whole, while the live one holds only what its repaints
    // covered.
    QImage drawn = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(onScreen(live), drawn), 0) << "after change " << i;
  }
}

// Live quotes inside the range, past the high (a new scale), a new largest
// volume, the crosshair on the last bar, a new bar.
TEST_P(CandleChartRepaint, LiveQuotesRepaintedInPlaceMatchAFreshDrawing) {
  // 3000 bars in a chart 900 pixels wide: zoomed out in the ManyBarsAColumn view, several bars
  // fall in one pixel column.
  const int count = 3000;
  market::BarList bars = wavyDays(count);
  double close = std::stod(bars.bars.back().close);
  using Change = std::function<void(components::CandleChart&)>;
  // Each quote change also sets a new title, so the title's repaint is checked along with the
  // bars.
  auto quote = [](int day, double last, int volume) -> Change {
    return [=](components::CandleChart& chart) {
      components::ChartTitleInfo title;
      title.texts[0] = "CL";
      title.texts[1] = std::to_string(last);
      chart.setTitleInfo(title);
      chart.addData(dayQuote(day, last, volume));
    };
  };
  std::vector<Change> changes;
  // Three quotes near the last close on day count-1, the last loaded bar, so they stay within the
  // price range.
  for (int i = 0; i < 3; ++i) changes.push_back(quote(count - 1, close + 0.2 * std::sin(i), 3000 + i));
  changes.push_back(quote(count - 1, close + 50, 3010));  // past the high
  // 9000 is above any wavyDays volume (at most 5999).
  changes.push_back(quote(count - 1, close + 49, 9000));  // the largest volume
  changes.push_back(quote(count - 1, close + 49.5, 2000));
  changes.push_back([](components::CandleChart& chart) {
    chart.keyDown(Qt::Key_Left);
    chart.keyDown(Qt::Key_Right);  // the crosshair on the last bar
  });
  // A quote while the crosshair sits on the last bar, so the crosshair and the bar repaint
  // together.
  changes.push_back(quote(count - 1, close + 48.5, 9001));
  // Escape is one of the changes, so whatever it clears must be repainted to match the fresh
  // drawing.
  changes.push_back([](components::CandleChart& chart) { chart.keyDown(Qt::Key_Escape); });
  changes.push_back(quote(count, close + 48, 10));  // a new bar
  // Two more quotes move the new bar.
  for (int i = 0; i < 2; ++i) changes.push_back(quote(count, close + 48 + 0.1 * i, 20 + i));
  expectRepaintsMatchFreshDrawings<components::CandleChart>(
      [&](components::CandleChart& chart) {
        // live and fresh get the same size and bars. In the ManyBarsAColumn view the chart zooms
        // out until every bar is visible.
        chart.resize(900, 520);
        chart.addPacket(bars);
        while (GetParam().allBars && chart.visibleCount() < chart.barCount()) chart.operate(1, 2);
      },
      changes);
}

// Runs the repaint test once per view, with the view's name as the test name suffix.
INSTANTIATE_TEST_SUITE_P(Views, CandleChartRepaint,
                         ::testing::Values(ChartView{"BarsWideApart", false}, ChartView{"ManyBarsAColumn", true}),
                         [](const auto& view) { return std::string(view.param.name); });

TEST(CandleChart, ALiveQuoteRepaintsOnlyWhatItChanges) {
  components::CandleChart chart;
  chart.resize(900, 520);
  market::BarList bars = wavyDays(400);
  chart.addPacket(bars);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  paintPending();
  // Collects the region of every paint event the chart receives. Returning false lets the paint
  // through, so the chart still draws.
  struct Painted final : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } painted;
  // Installed after the first full paint, so only repaints caused by later quotes are counted.
  chart.installEventFilter(&painted);
  double close = std::stod(bars.bars.back().close);
  // Clears the region, applies the quote and delivers the repaints. It then returns the width of
  // what was painted within the band from y 100 to 400, leaving out anything above or below that
  // band.
  auto widthPainted = [&](const market::Quote& q) {
    painted.region = QRegion();
    chart.addData(q);
    paintPending();
    return painted.region.intersected(QRect(0, 100, chart.width(), 300)).boundingRect().width();
  };
  // Inside the range: the last column and the lines into it.
  int inside = widthPainted(dayQuote(399, close + 0.1, 3000));
  EXPECT_GT(inside, 0);
  // A quote within the range repaints less than a tenth of the width, which is 90 pixels at 900.
  EXPECT_LT(inside, chart.width() / 10);
  // Past the high every bar moves.
  EXPECT_EQ(widthPainted(dayQuote(399, close + 80, 3000)), chart.width());
  // Scrolled back, the last bar is off screen: nothing to paint.
  for (int i = 0; i < 200; ++i) chart.keyDown(Qt::Key_Left);
  // Escape is sent and its repaint delivered before measuring, so the next width counts only the
  // quote's repaint.
  chart.keyDown(Qt::Key_Escape);
  paintPending();
  EXPECT_EQ(widthPainted(dayQuote(399, close + 81, 3000)), 0);
}

TEST(ChartColumns, EveryPixelColumnKeepsItsBarsExtremes) {
  // A fixed seed makes the random walk the same on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> move(-1, 1);
  std::vector<components::chartpaint::BarFigures> figures;
  std::vector<double> line;
  double price = 100;
  for (int i = 0; i < 5000; ++i) {
    double open = price;
    price += move(random);
    figures.push_back({open, std::max(open, price) + std::abs(move(random)),
                       std::min(open, price) - std::abs(move(random)), price, 100 + 50 * move(random),
                       i % 777 != 5});                       // a few invalid bars
    line.push_back(i % 1000 == 500 ? std::nan("") : price);  // and gaps in the line
  }
  for (double spacing : {0.13, 0.5, 1.0, 3.0}) {
    // Each spacing is checked on its own, and SCOPED_TRACE names it in any failure.
    SCOPED_TRACE(spacing);
    components::chartpaint::BarAxis axis{2.0, spacing, 100};
    int end = static_cast<int>(figures.size());
    // What each pixel column must show: the extremes of its bars.
    std::map<int, std::pair<double, double>> wicks, values;
    std::map<int, double> volumes;
    // The expected results come straight from axis.column. For each pixel column they hold the
    // lowest low and highest high of its valid bars, its largest volume, and the smallest and
    // largest line value, skipping NaN gaps.
    for (int i = axis.first; i < end; ++i) {
      int column = axis.column(i);
      const auto& f = figures[static_cast<std::size_t>(i)];
      if (f.valid) {
        auto [it, fresh] = wicks.try_emplace(column, f.low, f.high);
        it->second = {std::min(it->second.first, f.low), std::max(it->second.second, f.high)};
        // On a column's first valid bar, its own volume is the starting maximum.
        volumes[column] = std::max(fresh ? f.volume : volumes[column], f.volume);
      }
      double v = line[static_cast<std::size_t>(i)];
      if (std::isnan(v)) continue;
      auto [it, fresh] = values.try_emplace(column, v, v);
      it->second = {std::min(it->second.first, v), std::max(it->second.second, v)};
    }
    auto columns = components::chartpaint::candleColumns(figures, axis, axis.first, end);
    // There is one candle column per pixel column that holds a valid bar; columns with only
    // invalid bars give none.
    ASSERT_EQ(columns.size(), wicks.size());
    for (const auto& c : columns) {
      // Each column's centre, cast to int, names the pixel column it stands for.
      int column = static_cast<int>(c.centre);
      EXPECT_EQ(c.low, wicks[column].first);
      EXPECT_EQ(c.high, wicks[column].second);
      EXPECT_EQ(c.volume, volumes[column]);
    }
    std::map<int, std::pair<double, double>> drawn;
    // The polylines' y values are compared directly with prices, so columnPolylines yields line
    // values. For each x, the lowest and highest point must be that column's extremes.
    for (const QPolygonF& poly : components::chartpaint::columnPolylines(line, axis, axis.first, end)) {
      for (QPointF p : poly) {
        auto [it, fresh] = drawn.try_emplace(static_cast<int>(p.x()), p.y(), p.y());
        it->second = {std::min(it->second.first, p.y()), std::max(it->second.second, p.y())};
      }
    }
    EXPECT_EQ(drawn, values);
  }
}

// The axes, legend and crosshair figures draw a falling figure with the
// minus sign, as the board and panels do.
TEST(ChartTexts, FallingFiguresOnTheAxesAreDrawnWithTheMinusSign) {
  using components::chartpaint::percentText;
  using components::chartpaint::priceText;
  // U+2212, the minus sign, not the hyphen-minus.
  const QString minus(QChar(0x2212));
  EXPECT_EQ(priceText(-0.5, 2), minus + "0.50");
  // A digit count of 3 gives three decimals; the negative count below gives two.
  EXPECT_EQ(priceText(18.505, 3), "18.505");
  EXPECT_EQ(priceText(-3, -1), minus + "3.00");
  EXPECT_EQ(percentText(-1.234), minus + "1.23%");
  EXPECT_EQ(percentText(2.5), "2.50%");
  // Zero carries no sign.
  EXPECT_EQ(percentText(0), "0.00%");
}

TEST(TimeShareChart, ASessionPastMidnightPlacesEveryMinute) {
  components::TimeShareChart chart;
  // Opens at 06:00 and closes at 05:00 the next day: 23 hours, counting both end minutes, so
  // 23*60+1 = 1381.
  chart.setOpeMarketTime("06:00:00", "05:00:00");
  EXPECT_EQ(chart.sessionMinutes(), 23 * 60 + 1);
  market::BarList bars;
  // 06:00 on the first day is minute 0. 04:59 the next day is 22h59m later, minute 1379 (23*60-1).
  for (const char* key : {"20261217 06:00", "20261218 04:59", "20261217 05:30"}) {
    market::BarNode b;
    b.key = key;
    b.open = b.high = b.low = b.close = "10";
    b.volume = "2";
    bars.append(b);
  }
  chart.addTradePacket(bars);
  EXPECT_DOUBLE_EQ(chart.point(0).price, 10);
  EXPECT_DOUBLE_EQ(chart.point(23 * 60 - 1).price, 10);
  // 05:30 lies between the close and the open: not in the session.
  int filled = 0;
  for (int i = 0; i < chart.sessionMinutes(); ++i) filled += std::isnan(chart.point(i).price) ? 0 : 1;
  EXPECT_EQ(filled, 2);

  market::Quote q;
  q.stamp = "20261218 04:59:30";
  q.last = "12";
  q.currentHand = "2";
  // The quote at 04:59:30 falls in minute 1379. Its price becomes that minute's price, and its 2
  // lots join the session's volume for the average.
  chart.addTradeRealData(q);
  // Average over 10 x 2, 10 x 2 and 12 x 2.
  EXPECT_DOUBLE_EQ(chart.point(23 * 60 - 1).price, 12);
  EXPECT_NEAR(chart.point(23 * 60 - 1).average, (20 + 20 + 24) / 6.0, 1e-9);
}

// As for the candles: minutes within the scale, past it, with a new largest
// volume, a later minute and the cursor shown.
TEST(TimeShareChart, LiveMinutesRepaintedInPlaceMatchAFreshDrawing) {
  market::BarList bars;
  double price = 3000;
  for (int i = 0; i < 600; ++i) {
    price += std::sin(i * 0.11) * 1.5;
    market::BarNode b;
    char key[32];
    // 600 minutes from 06:00 to 15:59 of one day.
    std::snprintf(key, sizeof key, "20261217 %02d:%02d", 6 + i / 60, i % 60);
    b.key = key;
    b.open = b.high = b.low = b.close = std::to_string(price);
    // Minute volumes stay within 10..99, so 500 below is a new largest.
    b.volume = std::to_string(10 + i % 90);
    bars.append(b);
  }
  using Change = std::function<void(components::TimeShareChart&)>;
  auto quote = [](const char* stamp, double last, const char* hand) -> Change {
    return [=](components::TimeShareChart& chart) {
      components::ChartTitleInfo title;
      title.texts[0] = "GC";
      title.texts[1] = std::to_string(last);
      title.texts[7] = "3000";
      chart.setTitleInfo(title);
      market::Quote q;
      q.stamp = stamp;
      q.last = std::to_string(last);
      q.currentHand = hand;
      chart.addTradeRealData(q);
    };
  };
  // 3000 is the middle of the range, symmetric around the previous close.
  std::vector<Change> changes;
  for (int i = 0; i < 3; ++i) changes.push_back(quote("20261217 15:59:10", 3000 + 0.3 * i, "1"));
  changes.push_back(quote("20261217 15:59:20", 3090, "0"));    // past the range
  changes.push_back(quote("20261217 15:59:30", 3001, "500"));  // the largest volume
  changes.push_back(quote("20261217 16:03:00", 3002, "2"));    // a later minute, a gap before it
  changes.push_back(quote("20261217 16:03:10", 2999, "1"));
  // Moving the mouse over the middle shows the cursor, and the later quote must repaint along with
  // it.
  changes.push_back(
      [](components::TimeShareChart& chart) { QTest::mouseMove(&chart, QPoint(chart.width() / 2, 100)); });
  changes.push_back(quote("20261217 16:03:20", 3001, "1"));
  expectRepaintsMatchFreshDrawings<components::TimeShareChart>(
      [&](components::TimeShareChart& chart) {
        chart.resize(900, 520);
        chart.setOpeMarketTime("06:00:00", "05:00:00");
        chart.addTradePacket(bars);
      },
      changes);
}

TEST(DepthLadder, TheFeedButtonAsksForTheDepthAndTicksComeNewestFirst) {
  components::DepthLadder ladder;
  // Sized to the ladder's own width; the point kWidth-20, y 10 lies on the feed button.
  ladder.resize(components::DepthLadder::kWidth, 600);
  std::vector<Raised> raised;
  record(ladder, raised);
  ladder.show();
  // Before any mode is set, the button raises DepthOn (1030). After setSellBuyInfoMode(1), the
  // same spot raises DepthOff (1029).
  QTest::mouseClick(&ladder, Qt::LeftButton, {}, QPoint(components::DepthLadder::kWidth - 20, 10));
  ladder.setSellBuyInfoMode(1);
  QTest::mouseClick(&ladder, Qt::LeftButton, {}, QPoint(components::DepthLadder::kWidth - 20, 10));
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[0].message, 1030);
  EXPECT_EQ(raised[1].message, 1029);

  components::TickRow first;
  first.time = "10:00:01";
  components::TickRow second;
  second.time = "10:00:02";
  ladder.addDepthData(first);
  ladder.addDepthData(second);
  // The later tick is at the front.
  EXPECT_EQ(ladder.ticks().front().time, "10:00:02");
  // Adding kMaxTicks+5 more keeps the list at kMaxTicks.
  for (int i = 0; i < components::DepthLadder::kMaxTicks + 5; ++i) ladder.addDepthData(first);
  EXPECT_EQ(ladder.ticks().size(), static_cast<std::size_t>(components::DepthLadder::kMaxTicks));
  // Clearing also resets the ask prices, the first of which then reads "---".
  ladder.clearDepthData();
  EXPECT_TRUE(ladder.ticks().empty());
  EXPECT_EQ(ladder.sellBuy().askPrices[0], "---");
}

}  // namespace
