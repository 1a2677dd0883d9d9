// Redraw and real-time update cost of the chart components, offscreen, in
// GUI-thread CPU time. Each chart sits in a shown host window, as in the
// client, and is painted through the window's backing store.
//   redraw: a resize by one pixel and the whole chart painted again.
//   update_with_repaint: the live quote as the chart bridge hands it (the
//   title, then the bar) and the paint it causes.
// With --png DIR it also saves what the charts show after the updates.
// Prints a line per chart with min and median, then the summary:
//   chart: redraw_10k_ms=… update_with_repaint_ms=… timeshare_redraw_ms=…
//          timeshare_update_with_repaint_ms=…   (medians, one line)
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <QWindow>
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

namespace {

// Thread CPU time, so that a busy machine does not inflate the figures: the
// drawing is single-threaded on the GUI thread.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr int kRedraws = 40;
constexpr int kUpdates = 400;

struct Stats {
  double min = 0;
  double median = 0;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

// Counts the chart's paint events, so that an update whose repaint did not
// happen within the measurement is noticed.
class PaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void showExposed(QWidget& host) {
  host.show();
  while (!host.windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
}

// Delivers the pending update request: the repaint the change scheduled.
void flushRepaint() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QCoreApplication::sendPostedEvents();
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

struct Result {
  Stats redraw;
  Stats update;
};

template <class Chart, class Update>
Result measure(const char* kind, int bars, QWidget& host, Chart& chart, Update update) {
  PaintCounter counter;
  chart.installEventFilter(&counter);
  QSize size = chart.size();
  std::vector<double> redraw;
  for (int i = 0; i < kRedraws; ++i) {
    double t0 = threadMs();
    chart.resize(size.width() - (i & 1), size.height());
    chart.repaint();
    redraw.push_back(threadMs() - t0);
  }
  chart.resize(size);
  chart.repaint();
  std::vector<double> updates;
  int missed = 0;
  for (int i = 0; i < kUpdates; ++i) {
    int before = counter.paints;
    double t0 = threadMs();
    update(i);
    flushRepaint();
    updates.push_back(threadMs() - t0);
    if (counter.paints == before) ++missed;
  }
  chart.removeEventFilter(&counter);
  Result r{stats(redraw), stats(updates)};
  std::printf("chart kind=%s bars=%d redraw_ms min=%.2f median=%.2f update_with_repaint_ms min=%.3f median=%.3f", kind,
              bars, r.redraw.min, r.redraw.median, r.update.min, r.update.median);
  if (missed > 0) std::printf(" updates_without_paint=%d", missed);
  std::printf("\n");
  (void)host;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  QWidget candleHost;
  candleHost.resize(1600, 900);
  auto* candle = new components::CandleChart(&candleHost);
  candle->setGeometry(0, 0, 1600, 900);
  showExposed(candleHost);
  const int bars = 10000;
  market::BarList dayList = dayBars(bars);
  candle->addPacket(dayList);
  while (candle->visibleCount() < bars) candle->operate(1, 2);
  double lastClose = std::stod(dayList.bars.back().close);
  components::ChartTitleInfo title;
  title.texts[0] = "bench";
  title.texts[7] = std::to_string(lastClose);
  // Quotes wander around the last close, inside the day's range, as most do.
  Result k = measure("candle", bars, candleHost, *candle, [&](int i) {
    market::Quote q;
    q.stamp = std::to_string(19900101 + bars - 1) + " 10:00:00";
    q.last = std::to_string(lastClose + 0.3 * std::sin(i * 0.7));
    q.volume = std::to_string(3000 + i);
    title.texts[1] = q.last;
    candle->setTitleInfo(title);
    candle->addData(q);
  });

  QWidget shareHost;
  shareHost.resize(1600, 900);
  auto* share = new components::TimeShareChart(&shareHost);
  share->setGeometry(0, 0, 1600, 900);
  showExposed(shareHost);
  share->setOpeMarketTime("06:00:00", "05:00:00");
  const int minutes = 23 * 60;
  market::BarList minuteList = minuteBars(minutes);
  share->addTradePacket(minuteList);
  double lastPrice = std::stod(minuteList.bars.back().close);
  components::ChartTitleInfo shareTitle;
  shareTitle.texts[0] = "bench";
  shareTitle.texts[7] = "3000";
  Result t = measure("timeshare", minutes, shareHost, *share, [&](int i) {
    market::Quote q;
    q.stamp = "20261218 04:59:00";
    q.last = std::to_string(lastPrice + 0.5 * std::sin(i * 0.7));
    q.currentHand = i % 10 == 0 ? "1" : "0";
    shareTitle.texts[1] = q.last;
    share->setTitleInfo(shareTitle);
    share->addTradeRealData(q);
  });

  QStringList args = app.arguments();
  qsizetype png = args.indexOf(QStringLiteral("--png"));
  if (png > 0 && png + 1 < args.size()) {
    QString dir = args[png + 1];
    candle->grab().save(dir + QStringLiteral("/candle.png"));
    share->grab().save(dir + QStringLiteral("/timeshare.png"));
    candle->keyDown(Qt::Key_Left);  // the crosshair on the last bar
    candle->grab().save(dir + QStringLiteral("/candle_crosshair.png"));
  }

  std::printf(
      "chart: redraw_10k_ms=%.2f update_with_repaint_ms=%.3f timeshare_redraw_ms=%.2f "
      "timeshare_update_with_repaint_ms=%.3f\n",
      k.redraw.median, k.update.median, t.redraw.median, t.update.median);
  return 0;
}
