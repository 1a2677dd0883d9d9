// Cutting throughput of a server connection's byte stream, fed in 64 KiB
// reads as the socket delivers it, beside a baseline that only scans the same
// reads for the same delimiters (memchr on the first byte, then the second)
// and keeps nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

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

std::size_t count(std::string_view read, const char* pattern) {
  std::size_t n = 0;
  const char* end = read.data() + read.size();
  for (const char* p = read.data(); (p = velmora::gateway::findPair(p, end, pattern[0], pattern[1])) != nullptr;
       p += 2) {
    ++n;
  }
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
    for (auto read : pieces) hits += count(read, "^^") + count(read, second);
  }
  benchmark::DoNotOptimize(hits);
  state.SetLabel(kindName(kind));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream(kind).size()));
}

}  // namespace

BENCHMARK(BM_Cut)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanOnly)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
