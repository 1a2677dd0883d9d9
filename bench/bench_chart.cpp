// Redraw and real-time update cost of the chart components, offscreen, in
// GUI-thread CPU time.
// Prints one line per chart:
//   chart kind=candle bars=10000 redraw_ms=7.9 update_ms=0.4
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "client/market/bar_list.h"
#include "gui/components/charts/candle_chart.h"
#include "gui/components/charts/time_share_chart.h"

using namespace velmora;

// Thread CPU time, so that a busy machine does not inflate the figures: the
// drawing is single-threaded on the GUI thread.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec));
  }
};

namespace {

constexpr int kRuns = 30;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

market::BarList dayBars(int count) {
  market::BarList list;
  list.header[2] = "0";
  double price = 70;
  for (int i = 0; i < count; ++i) {
    double open = price;
    price += std::sin(i * 0.37) * 0.8 + std::cos(i * 0.05) * 0.3;
    double close = price;
    market::BarNode b;
    b.key = std::to_string(19900101 + i);  // keys only need to grow
    b.open = std::to_string(open);
    b.close = std::to_string(close);
    b.high = std::to_string(std::max(open, close) + 0.4);
    b.low = std::to_string(std::min(open, close) - 0.4);
    b.volume = std::to_string(1000 + (i * 7919) % 5000);
    list.append(b);
  }
  return list;
}

market::BarList minuteBars(int minutes) {
  market::BarList list;
  list.header[2] = "-100";
  double price = 3000;
  for (int i = 0; i < minutes; ++i) {
    price += std::sin(i * 0.11) * 1.5;
    market::BarNode b;
    char key[32];
    int m = (6 * 60 + i) % (24 * 60);
    std::snprintf(key, sizeof key, "20261217 %02d:%02d", m / 60, m % 60);
    b.key = key;
    b.open = b.close = b.high = b.low = std::to_string(price);
    b.volume = std::to_string(10 + i % 90);
    list.append(b);
  }
  return list;
}

template <class Widget, class Update>
void measure(const char* kind, int bars, Widget& widget, Update update) {
  QImage image(widget.size(), QImage::Format_RGB32);
  std::vector<double> redraw;
  std::vector<double> updates;
  for (int i = 0; i < kRuns; ++i) {
    auto t0 = Clock::now();
    widget.render(&image);
    redraw.push_back(ms(Clock::now() - t0));
  }
  for (int i = 0; i < kRuns * 10; ++i) {
    auto t0 = Clock::now();
    update(i);
    updates.push_back(ms(Clock::now() - t0));
  }
  // An update is the data change; its repaint is scheduled by update() and
  // coalesced at the screen's rate, so it costs one redraw per frame at most.
  std::printf("chart kind=%s bars=%d redraw_ms=%.1f update_ms=%.3f\n", kind, bars, median(redraw), median(updates));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  components::CandleChart candle;
  candle.resize(1600, 900);
  const int bars = 10000;
  candle.addPacket(dayBars(bars));
  while (candle.visibleCount() < bars) candle.operate(1, 2);
  measure("candle", bars, candle, [&](int i) {
    market::Quote q;
    q.stamp = std::to_string(19900101 + bars - 1) + " 10:00:00";
    q.last = std::to_string(80 + i * 0.01);
    q.volume = std::to_string(5000 + i);
    candle.addData(q);
  });

  components::TimeShareChart share;
  share.resize(1600, 900);
  share.setOpeMarketTime("06:00:00", "05:00:00");
  const int minutes = 23 * 60;
  share.addTradePacket(minuteBars(minutes));
  measure("timeshare", minutes, share, [&](int i) {
    market::Quote q;
    q.stamp = "20261218 04:59:00";
    q.last = std::to_string(3000 + i * 0.1);
    q.currentHand = "3";
    share.addTradeRealData(q);
  });
  return 0;
}
