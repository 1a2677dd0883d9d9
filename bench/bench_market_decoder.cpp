// Push items per second through the market decoder with 100, 10 000 and
// 20 000 listed contracts: reader cycles of mixed pushes ("lP=", "volume=",
// "bP=" ...) as a busy gateway sends them, spread over all contracts. Also
// counts heap allocations per item once the decoder has warmed up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "client/gateway/decoders/market_decoder.h"

using namespace velmora::gateway;

namespace {

// Allocations made on any thread; the bench runs on one.
std::size_t g_allocations = 0;

}  // namespace

// GCC takes the replaced operators for the built-in ones and warns that
// memory from new is freed with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr int kMessagesPerCycle = 50;
constexpr int kItemsPerMessage = 8;
constexpr int kItemsPerCycle = kMessagesPerCycle * kItemsPerMessage;
// Enough cycles that the items reach every one of 20 000 contracts.
constexpr int kCycles = 128;
constexpr const char* kStamp = "20160504 10:00:01";

std::string codeOf(int i) {
  return "CL" + std::to_string(1000 + i);
}

std::string contractList(int contracts) {
  std::string text = "[contractlist|CL|原油-NYMEX 原油期货]";
  for (int i = 0; i < contracts; ++i)
    text += "[" + codeOf(i) + "|原油" + std::to_string(i) + "|" + std::to_string(i) + "|X]";
  return text + "@";
}

// One cycle's messages. Last prices move in most items, volumes grow, the
// book's best levels change; highs, lows and times come now and then.
std::vector<std::string> cycleTexts(std::mt19937& random, std::vector<long>& volumes) {
  std::uniform_int_distribution<int> contract(0, static_cast<int>(volumes.size()) - 1);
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

// The quotes announced by one cycle's steps.
std::size_t quotesAnnounced(const DecoderSteps& steps) {
  std::size_t quotes = 0;
  for (const auto& step : steps) {
    if (const auto* d = std::get_if<Delivery>(&step)) {
      if (const auto* batch = std::get_if<velmora::market::QuoteBatch>(&d->payload)) quotes += batch->size();
    }
  }
  return quotes;
}

void BM_MarketDecoderPushItems(benchmark::State& state) {
  const int contracts = static_cast<int>(state.range(0));
  MarketDecoder decoder(1);
  const std::string list = contractList(contracts);
  std::vector<StampedText> listMessage{{kStamp, list}};
  decoder.decodeCycle(listMessage);
  std::string closes;
  for (int i = 0; i < contracts; ++i) closes += "[" + codeOf(i) + "][closePrice=45.00]@";
  std::vector<StampedText> closeMessage{{kStamp, closes}};
  decoder.decodeCycle(closeMessage);

  std::mt19937 random(11);
  std::vector<long> volumes(static_cast<std::size_t>(contracts), 1000);
  std::vector<std::vector<std::string>> cycles;
  for (int i = 0; i < kCycles; ++i) cycles.push_back(cycleTexts(random, volumes));
  std::vector<std::vector<StampedText>> inputs;
  for (const auto& texts : cycles) {
    std::vector<StampedText> in;
    for (const auto& t : texts) in.push_back({kStamp, t});
    inputs.push_back(std::move(in));
  }
  // Every cycle twice: from the second round on, each round changes the
  // quotes as the one before did, and the decoder holds all the room it
  // will need.
  for (int round = 0; round < 2; ++round) {
    for (const auto& in : inputs) decoder.decodeCycle(in);
  }

  std::size_t next = 0;
  std::size_t quotes = 0;
  const std::size_t allocationsBefore = g_allocations;
  for (auto _ : state) {
    const DecoderSteps& steps = decoder.decodeCycle(inputs[next]);
    quotes += quotesAnnounced(steps);
    benchmark::DoNotOptimize(steps.data());
    if (++next == inputs.size()) next = 0;
  }
  const auto allocations = static_cast<double>(g_allocations - allocationsBefore);
  const auto items = static_cast<double>(state.iterations()) * kItemsPerCycle;
  state.SetItemsProcessed(state.iterations() * kItemsPerCycle);
  state.counters["quotes_per_cycle"] =
      benchmark::Counter(static_cast<double>(quotes) / static_cast<double>(state.iterations()));
  state.counters["allocs_per_item"] = benchmark::Counter(allocations / items);
}

// The last line: push items per second by contract count (the median of the
// repetitions when there are any), how many times slower 20 000 contracts
// are than 100, and the allocations per item at 10 000.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours, so the last line reads plain in a log.
  SummaryReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const auto rate = run.counters.find("items_per_second");
      const auto allocs = run.counters.find("allocs_per_item");
      if (rate == run.counters.end() || allocs == run.counters.end()) continue;
      const std::string name = run.run_name.str();
      const int contracts = std::atoi(name.substr(name.rfind('/') + 1).c_str());
      Figures& f = m_byContracts[contracts];
      if (median || !f.fromMedian) f = Figures{rate->second.value, allocs->second.value, median};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double at100 = m_byContracts[100].itemsPerSecond;
    const double at10k = m_byContracts[10000].itemsPerSecond;
    const double at20k = m_byContracts[20000].itemsPerSecond;
    std::printf(
        "market_decoder: items_per_s_100=%.0f items_per_s_10k=%.0f items_per_s_20k=%.0f ratio_20k_vs_100=%.2f "
        "allocs_per_item=%.4f\n",
        at100, at10k, at20k, at20k > 0 ? at100 / at20k : 0.0, m_byContracts[10000].allocsPerItem);
  }

 private:
  struct Figures {
    double itemsPerSecond = 0;
    double allocsPerItem = 0;
    bool fromMedian = false;
  };
  std::map<int, Figures> m_byContracts;
};

}  // namespace

BENCHMARK(BM_MarketDecoderPushItems)->Arg(100)->Arg(10000)->Arg(20000);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
