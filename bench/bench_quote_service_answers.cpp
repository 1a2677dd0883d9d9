// Items per second through the A-share services' answer parsing: the list
// (decrypt + JSON, 5 000 codes), one poller cycle's real-time answer
// (JSON + quote conversion, the visible 50 codes and a whole board of
// 5 000) and a K-data answer (JSON + time sort + bar list). Ends with a
// one-line summary to set beside bench_market_decoder's items/s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/summary_line.h"
#include "client/market/kdata_bars.h"
#include "client/market/quote_service_answers.h"
#include "client/market/realtime_quote_converter.h"
#include "client/market/service_cipher.h"

using namespace velmora::market;

namespace {

// One cipher is shared by the answer builder and the decode, so both use the same key.
const ServiceCipher& cipher() {
  static const ServiceCipher c("kfd~toqu~zet");
  return c;
}

// The list's JSON array is encrypted, URL-escaped and set as the string value of "list", so
// decoding must undo all three. With count = 2 the entries are index 2 with code 600000, then
// index 1 with code 600001.
std::string shareListAnswer(int count) {
  std::string list = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ",";
    list += R"({"index":")" + std::to_string(count - i) + R"(","code":")" + std::to_string(600000 + i) +
            R"(","name":"华夏科技","type":"SH"})";
  }
  list += "]";
  return R"({"returnCode":200,"returnMsg":"ok","list":")" + urlEscape(cipher().encrypt(list)) + "\"}";
}

// Every price field of one entry carries the same p: 10 + i % 50, a dot, then 10 + i % 90. So i =
// 0 gives 10.10 and i = 55 gives 15.65.
std::string realtimeAnswer(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += ",";
    std::string p = std::to_string(10 + i % 50) + "." + std::to_string(10 + i % 90);
    list += R"({"code":")" + std::to_string(600000 + i) +
            R"(","name":"%E5%8D%8E%E5%A4%8F%E7%A7%91%E6%8A%80",)"
            R"("open":")" +
            p + R"(","pre_close":"10.00","price":")" + p + R"(","high":")" + p + R"(","low":")" + p + R"(","bid":")" +
            p + R"(","ask":")" + p + R"(","volume":)" + std::to_string(100000 + i * 7) +
            R"(,"amount":"1234567.00","date":"2016-08-15","time":"10:01:02",)";
    // Five levels sit on each of sides a and b, such as a3_p and a3_v with volume 300. The comma
    // after the last level is followed by utime, which closes the object.
    for (const char* side : {"a", "b"}) {
      for (int level = 1; level <= 5; ++level) {
        std::string key = side + std::to_string(level);
        list += "\"" + key + "_p\":\"" + p + "\",\"" + key + "_v\":\"" + std::to_string(100 * level) + "\",";
      }
    }
    list += R"("utime":"1471226462","status":"1"})";
  }
  return R"({"returnCode":200,"returnMsg":"ok","list":[)" + list + "]}";
}

// Bars are written from i = count - 1 down to 0, so the decode's time sort has work. The minute is
// 571 + i % 240, so i = 0 gives 09:31 and i = 239 gives 13:30. The day rises by one every 240
// bars.
std::string kDataAnswer(int count) {
  std::string list;
  for (int i = count - 1; i >= 0; --i) {  // newest first, as the service lists them
    if (list.size() > 0) list += ",";
    int minute = 570 + 1 + i % 240;
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", (minute / 60) % 24, minute % 60);
    list += R"({"date":"2016-08-)" + std::to_string(10 + i / 240) + R"(","time":")" + time +
            R"(","openPrice":"10.10","closePrice":"10.20","price":"10.20","maxPrice":"10.30","high":"10.30",)"
            R"("minPrice":"10.00","low":"10.00","pre_close":"10.00","volume":123400,"maxVolume":123400})";
  }
  return R"({"returnCode":200,"returnMsg":"ok","list":[)" + list + "]}";
}

// The answer is built once, outside the loop. Items are the codes in one answer.
void BM_ShareListAnswer(benchmark::State& state) {
  std::string answer = shareListAnswer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto items = decodeShareListAnswer(answer, cipher());
    benchmark::DoNotOptimize(items->data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The converter lives across iterations, and each converted latest is passed to remember. From the
// second cycle on, every code has been passed to remember before it is converted again, as in a
// running poller.
void BM_RealtimeCycle(benchmark::State& state) {
  std::string answer = realtimeAnswer(static_cast<int>(state.range(0)));
  RealtimeQuoteConverter converter;
  for (auto _ : state) {
    auto items = decodeRealtimeAnswer(answer);
    for (const auto& item : *items) {
      QuoteMessage message = converter.convert(item);
      converter.remember(message.latest);
      benchmark::DoNotOptimize(message.latest.last.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Items are bars, so the rate reads as bars per second.
void BM_KDataAnswer(benchmark::State& state) {
  std::string answer = kDataAnswer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto bars = decodeKDataAnswer(answer, "600000");
    auto list = buildBarList(*bars, 1);
    benchmark::DoNotOptimize(list.bars.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ShareListAnswer)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimeCycle)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KDataAnswer)->Arg(1200)->Unit(benchmark::kMicrosecond);

// Keeps items/s of each run for the closing summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(velmora::bench::consoleOptions()) {}
  // Runs without an items_per_second counter are skipped. The rest are keyed by full name, such as
  // BM_RealtimeCycle/50, which main looks up.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) itemsPerSecond[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> itemsPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] yields 0 for a name never reported, as when a run is filtered out.
  auto rate = [&](const char* name) { return reporter.itemsPerSecond[name]; };
  // Milliseconds for `items` at a run's rate (0 when the run was filtered out).
  auto ms = [&](const char* name, double items) { return rate(name) > 0 ? items / rate(name) * 1e3 : 0.0; };
  // The real-time rate comes from the 5000-code run and the cycle time from the 50-code run. At 2
  // M items/s the list's 5000 codes take 2.5 ms.
  std::printf(
      "quote service answers: list %.2f M items/s (5000 codes in %.1f ms), real-time %.2f M items/s "
      "(50-code cycle %.2f ms), K-data %.2f M bars/s\n",
      rate("BM_ShareListAnswer/5000") / 1e6, ms("BM_ShareListAnswer/5000", 5000), rate("BM_RealtimeCycle/5000") / 1e6,
      ms("BM_RealtimeCycle/50", 50), rate("BM_KDataAnswer/1200") / 1e6);
  benchmark::Shutdown();
  return 0;
}
