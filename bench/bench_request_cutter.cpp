// The sandbox's request cutter on what a client may send: a stream of short
// requests, and plain bytes that hold no request at all (the cutter only
// scans them), fed in the 8 KiB reads of a sandbox connection. Ends with one
// line: both rates and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/summary_line.h"
#include "sandbox/request_cutter.h"

using velmora::sandbox::RequestCutter;

namespace {

constexpr std::size_t kReadSize = 8192;
constexpr std::size_t kStreamSize = 8 * 1024 * 1024;

std::string repeated(const std::string& one) {
  std::string stream;
  while (stream.size() < kStreamSize) stream += one;
  return stream;
}

const std::string& stream(int kind) {
  static const std::string requests = repeated("queryposition@querystateorders@2#1#cancleorder@4242");
  static const std::string plain = repeated("plain bytes without a single request in them, 0123456789#|^~");
  return kind == 0 ? requests : plain;
}

const char* kindName(int kind) {
  return kind == 0 ? "short_requests" : "plain_bytes";
}

std::map<std::string, double> g_megabytesPerSecond;

void BM_RequestCutter(benchmark::State& state) {
  int kind = static_cast<int>(state.range(0));
  const std::string& bytes = stream(kind);
  std::size_t requests = 0;
  std::vector<std::string> out;
  for (auto _ : state) {
    RequestCutter cutter;
    for (std::size_t at = 0; at < bytes.size(); at += kReadSize) {
      cutter.append(std::string_view(bytes).substr(at, kReadSize), out);
      requests += out.size();
      out.clear();
    }
  }
  state.SetLabel(kindName(kind));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["requests"] = static_cast<double>(requests) / static_cast<double>(state.iterations());
}

// Keeps the rates for the closing line.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(velmora::bench::consoleOptions()) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) g_megabytesPerSecond[run.report_label] = it->second.value / 1e6;
    }
  }
};

}  // namespace

BENCHMARK(BM_RequestCutter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  double requests = g_megabytesPerSecond["short_requests"];
  double plain = g_megabytesPerSecond["plain_bytes"];
  if (requests > 0 && plain > 0) {
    std::printf("request cutter: short requests %.0f MB/s, plain bytes %.0f MB/s, ratio %.2f\n", requests, plain,
                plain / requests);
  }
  return 0;
}
