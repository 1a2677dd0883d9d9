// Order-list reloads of the trading panel, model and view together, as the
// host sends them: mode 0 (clear, one insert per row, the texts of all rows)
// and mode 1 (two new rows at the top of those held, then the texts).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <cstdio>
#include <map>
#include <string>

#include "bench/summary_line.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/theme.h"

using velmora::components::TradingPanel;
using velmora::desk::ListOp;
using velmora::desk::PanelListCommand;

namespace {

// Rows are joined by newlines, with none after the last. The minute is 10 + i % 50, the quantity
// is i % 9 + 1 and the last field is 100000 + i, so i = 0 gives 10, 1 and 100000.
std::string orderRows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += '\n';
    text += "20261217 10:" + std::to_string(10 + i % 50) + ":00,白银,SI,限价,买,18.450," + std::to_string(i % 9 + 1) +
            ",0,已提交,---,---," + std::to_string(100000 + i);
  }
  return text;
}

// One panel is made on the first call and shared by both benchmarks. It is shown and its pending
// events run before it is returned, so its first show falls outside the timed loops.
TradingPanel& shownPanel() {
  static TradingPanel* panel = [] {
    auto* p = new TradingPanel(nullptr);
    p->resize(1200, 360);
    p->show();
    QApplication::processEvents();
    return p;
  }();
  return *panel;
}

// Clear, then one Insert per index from 0 to rows - 1, then a single SetAll carrying every row's
// text.
void reloadModeZero(TradingPanel& panel, int rows, const std::string& text) {
  panel.orderList(PanelListCommand{ListOp::Clear, 0, 0, {}});
  for (int i = 0; i < rows; ++i) panel.orderList(PanelListCommand{ListOp::Insert, i, 0, {}});
  panel.orderList(PanelListCommand{ListOp::SetAll, 0, 0, text});
  QApplication::processEvents();  // the view's layout and paint of the visible rows
}

// The text is built before the loop, so only the reload is timed. Items are rows, so the rate
// reads as rows per second.
void BM_ModeZeroReload(benchmark::State& state) {
  TradingPanel& panel = shownPanel();
  const int rows = static_cast<int>(state.range(0));
  const std::string text = orderRows(rows);
  for (auto _ : state) reloadModeZero(panel, rows, text);
  state.SetItemsProcessed(state.iterations() * rows);
}

// Each timed pass starts from exactly held rows, rebuilt while timing is paused. Only the two
// inserts, the SetAll of held + 2 rows and the event processing that follows are measured.
void BM_ModeOneTwoNewRows(benchmark::State& state) {
  TradingPanel& panel = shownPanel();
  const int held = static_cast<int>(state.range(0));
  const std::string heldText = orderRows(held);
  const std::string text = orderRows(held + 2);
  for (auto _ : state) {
    state.PauseTiming();
    reloadModeZero(panel, held, heldText);
    state.ResumeTiming();
    panel.orderList(PanelListCommand{ListOp::Insert, 0, 0, {}});
    panel.orderList(PanelListCommand{ListOp::Insert, 0, 0, {}});
    panel.orderList(PanelListCommand{ListOp::SetAll, 0, 0, text});
    QApplication::processEvents();
  }
}

// Prints the figures once more as one summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(velmora::bench::consoleOptions()) {}
  // Only iteration runs are kept, keyed by full name such as BM_ModeZeroReload/1000. A later run
  // of the same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        m_ms[run.benchmark_name()] = run.GetAdjustedRealTime();  // in the run's unit, ms
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The line comes after the base table, ordered by benchmark name through the map.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("panel reload ms:");
    for (const auto& [name, ms] : m_ms) std::printf("  %s %.2f", name.c_str(), ms);
    std::printf("\n");
  }

 private:
  std::map<std::string, double> m_ms;
};

}  // namespace

BENCHMARK(BM_ModeZeroReload)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeOneTwoNewRows)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Without a display setting the offscreen platform is used; a setting already present is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  velmora::ui::theme::installFonts();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
