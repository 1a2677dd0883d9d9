// The search window's matching over 10 000 contracts: one keystroke must
// be answered within a frame (16 ms). Also the rebuild when the window opens.
// Last line: contract_search ms: NAME=MS ...
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/summary_line.h"
#include "client/market/contract_matcher.h"

using namespace velmora::market;

namespace {

// Builds the 10 000 contracts: 9000 six-digit codes from 600000 to 608999 on the first board, and
// 1000 codes CL1000 to CL1999 on the second, with the index as the third field.
std::vector<Board> tenThousandContracts() {
  std::vector<Board> boards(2);
  boards[0].name = "A股";
  boards[1].name = "原油";
  for (int i = 0; i < 9000; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%06d", 600000 + i);
    boards[0].contracts.push_back({code, "股票名称" + std::to_string(i), i, "", {}});
  }
  for (int i = 0; i < 1000; ++i) {
    std::string code = "CL" + std::to_string(1000 + i);
    boards[1].contracts.push_back({code, "原油" + std::to_string(i) + "(主力)", i, "NULL", {}});
  }
  return boards;
}

void BM_Match(benchmark::State& state, const char* key) {
  ContractMatcher matcher;
  matcher.setContracts(tenThousandContracts());
  std::size_t results = 0;
  // The matcher is filled once before the loop, so each iteration times the match alone.
  for (auto _ : state) {
    auto found = matcher.match(key);
    results = found.size();
    benchmark::DoNotOptimize(found);
  }
  // Reports the result count of the last iteration; each iteration matches the same key over the
  // same contracts.
  state.counters["results"] = static_cast<double>(results);
}
// Every code on the first board begins with "6"; "zzzz" appears in no code or name built above.
BENCHMARK_CAPTURE(BM_Match, one_digit, "6")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Match, letter, "c")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Match, code_prefix, "cl15")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Match, chinese_name, "原油9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Match, nothing, "zzzz")->Unit(benchmark::kMillisecond);

void BM_Rebuild(benchmark::State& state) {
  auto boards = tenThousandContracts();
  ContractMatcher matcher;
  // Only setContracts runs inside the loop, from the same boards each time.
  for (auto _ : state) matcher.setContracts(boards);
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return velmora::bench::runWithSummaryLine(argc, argv, [](const auto& runs) {
    // Prints every run's name and milliseconds per iteration on one line.
    std::printf("contract_search ms:");
    for (const auto& run : runs) {
      std::printf(" %s=%.3f", run.run_name.str().c_str(), velmora::bench::millisecondsPerIteration(run));
    }
    std::printf("\n");
  });
}
