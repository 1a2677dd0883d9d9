// Push items per second through the market decoder: 500 listed contracts,
// reader cycles of mixed pushes ("lP=", "volume=", "bP=" ...) as a busy
// gateway sends them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "client/gateway/decoders/market_decoder.h"

using namespace velmora::gateway;

namespace {

constexpr int kContracts = 500;
constexpr int kMessagesPerCycle = 50;
constexpr int kItemsPerMessage = 8;
constexpr const char* kStamp = "20160504 10:00:01";

std::string codeOf(int i) {
  return "CL" + std::to_string(1000 + i);
}

std::string contractList() {
  std::string text = "[contractlist|CL|原油-NYMEX 原油期货]";
  for (int i = 0; i < kContracts; ++i)
    text += "[" + codeOf(i) + "|原油" + std::to_string(i) + "|" + std::to_string(i) + "|X]";
  return text + "@";
}

// One cycle's messages. Last prices move in most items, volumes grow, the
// book's best levels change; highs, lows and times come now and then.
std::vector<std::string> cycleTexts(std::mt19937& random, std::vector<long>& volumes) {
  std::uniform_int_distribution<int> contract(0, kContracts - 1);
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<int> cents(0, 99);
  std::vector<std::string> texts;
  for (int m = 0; m < kMessagesPerCycle; ++m) {
    std::string text;
    for (int k = 0; k < kItemsPerMessage; ++k) {
      int c = contract(random);
      std::string price = "45." + std::to_string(10 + cents(random) % 90);
      std::string item;
      int pick = kind(random);
      if (pick < 30) {
        item = "lP=" + price;
      } else if (pick < 50) {
        volumes[c] += 1 + cents(random);
        item = "volume=" + std::to_string(volumes[c]);
      } else if (pick < 62) {
        item = "bP=" + price;
      } else if (pick < 74) {
        item = "aP=" + price;
      } else if (pick < 84) {
        item = "bS=" + std::to_string(cents(random));
      } else if (pick < 94) {
        item = "aS=" + std::to_string(cents(random));
      } else if (pick < 97) {
        item = "highPrice=46." + std::to_string(10 + cents(random) % 90);
      } else {
        item = "lowPrice=44." + std::to_string(10 + cents(random) % 90);
      }
      text += "[" + codeOf(c) + "][" + item + "]@";
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

void BM_MarketDecoderPushItems(benchmark::State& state) {
  MarketDecoder decoder(1);
  const std::string list = contractList();
  std::vector<StampedText> listMessage{{kStamp, list}};
  decoder.decodeCycle(listMessage);
  for (int i = 0; i < kContracts; ++i) {
    std::string close = "[" + codeOf(i) + "][closePrice=45.00]@";
    std::vector<StampedText> m{{kStamp, close}};
    decoder.decodeCycle(m);
  }

  std::mt19937 random(11);
  std::vector<long> volumes(kContracts, 1000);
  std::vector<std::vector<std::string>> cycles;
  for (int i = 0; i < 32; ++i) cycles.push_back(cycleTexts(random, volumes));
  std::vector<std::vector<StampedText>> inputs;
  for (const auto& texts : cycles) {
    std::vector<StampedText> in;
    for (const auto& t : texts) in.push_back({kStamp, t});
    inputs.push_back(std::move(in));
  }

  std::size_t next = 0;
  std::size_t quotes = 0;
  for (auto _ : state) {
    DecoderSteps steps = decoder.decodeCycle(inputs[next]);
    quotes += steps.size();
    benchmark::DoNotOptimize(steps.data());
    if (++next == inputs.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerCycle * kItemsPerMessage);
  state.counters["quote_messages_per_cycle"] =
      benchmark::Counter(static_cast<double>(quotes) / static_cast<double>(state.iterations()));
}

// Push items per second on the last line: the run's, or the median of the
// repetitions.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      if (run.run_type == Run::RT_Iteration && !m_fromMedian) m_itemsPerSecond = rate->second.value;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        m_itemsPerSecond = rate->second.value;
        m_fromMedian = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("market_decoder items_per_s=%.0f\n", m_itemsPerSecond);
  }

 private:
  double m_itemsPerSecond = 0;
  bool m_fromMedian = false;
};

}  // namespace

BENCHMARK(BM_MarketDecoderPushItems);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
