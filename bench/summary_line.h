#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

namespace velmora::bench {

// Colours only on a terminal: piped, the last line is the summary itself.
inline benchmark::ConsoleReporter::OutputOptions consoleOptions() {
  return ::isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                      : benchmark::ConsoleReporter::OO_Tabular;
}

// The console table as usual, then the program's one summary line, built
// from the iteration runs by `line`.
class SummaryLineReporter : public benchmark::ConsoleReporter {
 public:
  using Line = std::function<void(const std::vector<Run>& runs)>;
  explicit SummaryLineReporter(Line line) : ConsoleReporter(consoleOptions()), m_line(std::move(line)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) m_runs.push_back(run);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    m_line(m_runs);
  }

 private:
  Line m_line;
  std::vector<Run> m_runs;
};

// Real milliseconds per iteration of a run.
inline double millisecondsPerIteration(const benchmark::BenchmarkReporter::Run& run) {
  return run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations);
}

inline int runWithSummaryLine(int argc, char** argv, SummaryLineReporter::Line line) {
  benchmark::Initialize(&argc, argv);
  SummaryLineReporter reporter(std::move(line));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace velmora::bench
