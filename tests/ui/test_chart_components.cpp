#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <vector>

#include "gui/components/charts/candle_chart.h"
#include "gui/components/charts/depth_ladder.h"
#include "gui/components/charts/time_share_chart.h"

using namespace velmora;
using components::ChartEvent;

namespace {

struct Raised {
  int message;
  std::intptr_t wparam;
};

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
  EXPECT_TRUE(std::isnan(chart.movingAverage(3, 58)));
  EXPECT_DOUBLE_EQ(chart.movingAverage(3, 59), 40.5);

  // Zoomed out to everything, a step left of the oldest bar asks for more.
  while (chart.visibleCount() < 200) chart.operate(1, 2);
  for (int i = 0; i < 201; ++i) chart.keyDown(Qt::Key_Left);
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.back().message, 1031);

  // The strip's first button is 日线, the fifth 5分.
  raised.clear();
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
  chart.addData(q);
  ASSERT_EQ(chart.barCount(), 3);
  EXPECT_EQ(chart.bar(2)->close, "15.5");
  EXPECT_EQ(chart.bar(2)->high, "15.5");
  EXPECT_EQ(chart.bar(2)->low, "11");
  EXPECT_EQ(chart.bar(2)->volume, "900");
  EXPECT_EQ(chart.bar(2)->direction, market::BarDirection::Up);

  q.stamp = "20260104 09:00:00";
  q.last = "15";
  chart.addData(q);
  ASSERT_EQ(chart.barCount(), 4);
  EXPECT_EQ(chart.bar(3)->key, "20260104");
  EXPECT_EQ(chart.bar(3)->open, "15");

  q.stamp = "20260102 09:00:00";  // older than the load: ignored
  q.last = "1";
  chart.addData(q);
  EXPECT_EQ(chart.barCount(), 4);
  q.last = "abc";
  q.stamp = "20260104 09:01:00";
  chart.addData(q);
  EXPECT_EQ(chart.bar(3)->close, "15");
}

TEST(TimeShareChart, ASessionPastMidnightPlacesEveryMinute) {
  components::TimeShareChart chart;
  chart.setOpeMarketTime("06:00:00", "05:00:00");
  EXPECT_EQ(chart.sessionMinutes(), 23 * 60 + 1);
  market::BarList bars;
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
  chart.addTradeRealData(q);
  // Average over 10 x 2, 10 x 2 and 12 x 2.
  EXPECT_DOUBLE_EQ(chart.point(23 * 60 - 1).price, 12);
  EXPECT_NEAR(chart.point(23 * 60 - 1).average, (20 + 20 + 24) / 6.0, 1e-9);
}

TEST(DepthLadder, TheFeedButtonAsksForTheDepthAndTicksComeNewestFirst) {
  components::DepthLadder ladder;
  ladder.resize(components::DepthLadder::kWidth, 600);
  std::vector<Raised> raised;
  record(ladder, raised);
  ladder.show();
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
  EXPECT_EQ(ladder.ticks().front().time, "10:00:02");
  for (int i = 0; i < components::DepthLadder::kMaxTicks + 5; ++i) ladder.addDepthData(first);
  EXPECT_EQ(ladder.ticks().size(), static_cast<std::size_t>(components::DepthLadder::kMaxTicks));
  ladder.clearDepthData();
  EXPECT_TRUE(ladder.ticks().empty());
  EXPECT_EQ(ladder.sellBuy().askPrices[0], "---");
}

}  // namespace
