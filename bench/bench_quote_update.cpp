// Nanoseconds per ContractStore::updateQuote with 100, 1 000 and 10 000
// contracts. The store indexes codes, so the three should be close; the
// line at the end puts them side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/summary_line.h"
#include "client/market/contract_store.h"
#include "client/records/contract_list.h"

using namespace velmora::market;

namespace {

std::string codeOf(int i) {
  return "6" + std::to_string(100000 + i);
}

Quote sampleQuote(const std::string& code, int i) {
  Quote q;
  q.stamp = "20160504 10:00:01";
  q.code = code;
  q.name = "浦发银行";
  q.last = std::to_string(10 + i % 7) + ".12";
  q.bidVolume = "300";
  q.bidPrice = "10.11";
  q.askVolume = "200";
  q.askPrice = "10.13";
  q.volume = std::to_string(123456 + i);
  q.currentHand = "12";
  q.high = "10.50";
  q.low = "9.80";
  q.open = "10.00";
  q.prevClose = "10.02";
  q.change = "0.100000";
  q.changePercent = "0.998004";
  q.pending = 1;
  q.changeFlags = 3;
  for (auto& level : q.levels) level = "10.12";
  return q;
}

// A-shares in their board plus a watchlist of 20 of them, as after start-up.
void fill(ContractStore& store, int contracts) {
  store.mergeBoard(Board{std::string(kWatchlistBoard), {}, {}});
  std::vector<std::string> watch;
  for (int i = 0; i < 20; ++i) watch.push_back(codeOf(i * contracts / 20));
  store.setWatchlistCodes(watch);
  std::vector<AShareEntry> shares;
  for (int i = 0; i < contracts; ++i) shares.push_back({std::to_string(i), codeOf(i), "股票" + std::to_string(i), ""});
  store.mergeBoard(boardFromAShareList(shares));
  store.mergeBoard(boardFromAShareList({}));
}

void BM_UpdateQuote(benchmark::State& state) {
  const int contracts = static_cast<int>(state.range(0));
  ContractStore store;
  fill(store, contracts);
  // Quotes for every contract in a shuffled order, as a poller delivers
  // them; each arrives freshly decoded, so the incoming quote is warm.
  std::vector<std::string> codes;
  for (int i = 0; i < contracts; ++i) codes.push_back(codeOf(i));
  std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
  Quote incoming = sampleQuote(codes[0], 0);
  std::size_t next = 0;
  for (auto _ : state) {
    incoming.code = codes[next];
    benchmark::DoNotOptimize(store.updateQuote(incoming));
    if (++next == codes.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The two sizes measured in turns within one run, a full sweep of the large
// store against as many updates of the small one, so a busy machine slows
// both alike: the ratio of this run is the counter ratio_10000_100.
void BM_UpdateQuoteRatio(benchmark::State& state) {
  constexpr int kSmall = 100;
  constexpr int kLarge = 10000;
  ContractStore small;
  ContractStore large;
  fill(small, kSmall);
  fill(large, kLarge);
  auto shuffled = [](int contracts) {
    std::vector<std::string> codes;
    for (int i = 0; i < contracts; ++i) codes.push_back(codeOf(i));
    std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
    return codes;
  };
  const std::vector<std::string> smallCodes = shuffled(kSmall);
  const std::vector<std::string> largeCodes = shuffled(kLarge);
  Quote incoming = sampleQuote(smallCodes[0], 0);
  auto sweep = [&](ContractStore& store, const std::vector<std::string>& codes) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLarge; ++i) {
      incoming.code = codes[static_cast<std::size_t>(i) % codes.size()];
      benchmark::DoNotOptimize(store.updateQuote(incoming));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double smallSeconds = 0;
  double largeSeconds = 0;
  for (auto _ : state) {
    smallSeconds += sweep(small, smallCodes);
    largeSeconds += sweep(large, largeCodes);
  }
  state.counters["ratio_10000_100"] = largeSeconds / smallSeconds;
}

// The store's other per-quote question: which row of a board shows the code.
void BM_RowOf(benchmark::State& state) {
  const int contracts = static_cast<int>(state.range(0));
  ContractStore store;
  fill(store, contracts);
  std::vector<std::string> codes;
  for (int i = 0; i < contracts; ++i) codes.push_back(codeOf(i));
  std::shuffle(codes.begin(), codes.end(), std::mt19937(7));
  const std::string board(kAShareBoard);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.rowOf(board, codes[next]));
    if (++next == codes.size()) next = 0;
  }
}

// Collects the per-size times to print them on one line after the table.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  SideBySideReporter() : ConsoleReporter(velmora::bench::consoleOptions()) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_name.function_name == "BM_UpdateQuoteRatio") keepRatio(run);
      if (run.run_type != Run::RT_Iteration) continue;
      // Only the runs by size ("BM_UpdateQuote/100") go into the table.
      const std::string& size = run.run_name.args;
      if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos) continue;
      m_times[run.run_name.function_name][std::stoi(size)] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, bySize] : m_times) {
      std::printf("%s ns:", name.c_str());
      for (const auto& [size, ns] : bySize) std::printf("  %d -> %.1f", size, ns);
      if (bySize.count(100) != 0 && bySize.count(10000) != 0) {
        std::printf("  (10000 / 100 = %.2f)", bySize.at(10000) / bySize.at(100));
      }
      std::printf("\n");
    }
    // Always the last line, even with the interleaved run filtered out.
    double ratio = m_ratios.count("median") != 0 ? m_ratios["median"] : m_ratios.count("") != 0 ? m_ratios[""] : 0;
    std::printf("quote_update ratio_10000_100=%.2f", ratio);
    if (m_ratios.count("max") != 0) std::printf(" worst_run=%.2f", m_ratios["max"]);
    std::printf("\n");
  }

 private:
  // The interleaved ratio: one run's, or the median and worst of repetitions.
  void keepRatio(const Run& run) {
    auto counter = run.counters.find("ratio_10000_100");
    if (counter == run.counters.end()) return;
    std::string kind = run.run_type == Run::RT_Aggregate ? run.aggregate_name : "";
    if (kind.empty() || kind == "median" || kind == "max") m_ratios[kind] = counter->second.value;
  }

  std::map<std::string, std::map<int, double>> m_times;
  std::map<std::string, double> m_ratios;
};

}  // namespace

BENCHMARK(BM_UpdateQuote)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_UpdateQuoteRatio)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(BM_RowOf)->Arg(100)->Arg(1000)->Arg(10000);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
