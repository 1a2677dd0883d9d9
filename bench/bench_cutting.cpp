// Cutting throughput of a server connection's byte stream, fed in 64 KiB
// reads as the socket delivers it, beside a baseline that only scans the same
// reads once for both delimiters of the stream and keeps nothing.
// Last line: cutting GB/s cut/scan: frames_100B X/Y frames_64KiB X/Y replies_#@ X/Y
#include <benchmark/benchmark.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/summary_line.h"
#include "client/gateway/message_cutter.h"

using velmora::gateway::MessageCutter;

namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kStreamSize = 8 * 1024 * 1024;

std::string frames(std::size_t payload) {
  std::string one = "^^" + std::to_string(payload) + "~~" + std::string(payload, 'q');
  std::string stream;
  while (stream.size() < kStreamSize) stream += one;
  return stream;
}

std::string replies() {
  // About 100 bytes, the size of an order push.
  std::string one = "OrderInfo@cid:R12345678#fnum:0#mg:#oid:OID4242#ps:71.25#st:2#ot:20260305 10:00:00#xx:padding#@";
  std::string stream;
  while (stream.size() < kStreamSize) stream += one;
  return stream;
}

std::vector<std::string_view> reads(const std::string& stream) {
  std::vector<std::string_view> out;
  for (std::size_t pos = 0; pos < stream.size(); pos += kReadSize)
    out.push_back(std::string_view(stream).substr(pos, kReadSize));
  return out;
}

const std::string& stream(int kind) {
  static const std::string small = frames(100);
  static const std::string large = frames(64 * 1024);
  static const std::string text = replies();
  return kind == 0 ? small : kind == 1 ? large : text;
}

const char* kindName(int kind) {
  return kind == 0 ? "frames_100B" : kind == 1 ? "frames_64KiB" : "replies_#@";
}

void BM_Cut(benchmark::State& state) {
  int kind = static_cast<int>(state.range(0));
  auto pieces = reads(stream(kind));
  std::size_t messages = 0;
  MessageCutter::Sink sink = [&](std::string_view m) {
    benchmark::DoNotOptimize(m.data());
    ++messages;
  };
  for (auto _ : state) {
    MessageCutter cutter;
    for (auto read : pieces) cutter.feed(read, sink);
  }
  state.SetLabel(kindName(kind));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream(kind).size()));
  state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}

// Both two-byte delimiters in one pass over the read: 16 bytes at a time
// against both first bytes (as memchr does for one), then the second byte
// of each candidate. (Two memchr passes would each skip a sparse stream
// faster, but no cutter can find its delimiters that way.)
std::size_t countBoth(std::string_view read, const char* open, const char* close) {
  auto at = [&](const char* c) {
    return (c[0] == open[0] && c[1] == open[1]) || (c[0] == close[0] && c[1] == close[1]);
  };
  std::size_t n = 0;
  const char* p = read.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(open[0]);
  const __m128i other = _mm_set1_epi8(close[0]);
  for (; i + 17 <= read.size(); i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, other))));
    for (; candidates != 0; candidates &= candidates - 1) {
      n += at(p + i + static_cast<std::size_t>(__builtin_ctz(candidates))) ? 1 : 0;
    }
  }
#endif
  for (; i + 1 < read.size(); ++i) n += at(p + i) ? 1 : 0;
  return n;
}

// Only looks at every byte of every read for the delimiters of the stream
// ("^^" and "~~", or "^^" and "#@") and keeps nothing.
void BM_ScanOnly(benchmark::State& state) {
  int kind = static_cast<int>(state.range(0));
  auto pieces = reads(stream(kind));
  const char* second = kind == 2 ? "#@" : "~~";
  std::size_t hits = 0;
  for (auto _ : state) {
    for (auto read : pieces) hits += countBoth(read, "^^", second);
  }
  benchmark::DoNotOptimize(hits);
  state.SetLabel(kindName(kind));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream(kind).size()));
}

// Puts cutting and scanning of each stream side by side after the table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(velmora::bench::consoleOptions()) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto rate = run.counters.find("bytes_per_second");
      if (run.run_type != Run::RT_Iteration || rate == run.counters.end()) continue;
      bool cut = run.run_name.function_name == "BM_Cut";
      (cut ? m_cut : m_scan)[run.report_label] = rate->second.value / 1e9;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("cutting GB/s cut/scan:");
    for (int kind = 0; kind < 3; ++kind) {
      std::string name = kindName(kind);
      std::printf(" %s %.2f/%.2f", name.c_str(), m_cut[name], m_scan[name]);
    }
    std::printf("\n");
  }

 private:
  std::map<std::string, double> m_cut;
  std::map<std::string, double> m_scan;
};

}  // namespace

BENCHMARK(BM_Cut)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
