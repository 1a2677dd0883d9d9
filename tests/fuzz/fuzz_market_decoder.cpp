// Market data cycles: a contract list, then the input's lines as pushes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "client/gateway/decoders/market_decoder.h"

using namespace velmora::gateway;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  MarketDecoder decoder(1);
  // Decoded once before any input, so every later cycle runs against this same contract list.
  std::vector<StampedText> list{{"20160504 10:00:00", "[contractlist|CL|原油-NYMEX][CLM6|原油1606|2|x][GC|黄金|1]@"}};
  decoder.decodeCycle(list);

  // Lines are messages; an empty line ends a reader cycle.
  std::vector<StampedText> cycle;
  auto run = [&] {
    std::size_t pushes = 0;
    // A batch may hold no more ticks per quote than the total bytes of the cycle's texts.
    for (const auto& m : cycle) pushes += m.text.size();
    for (const auto& step : decoder.decodeCycle(cycle)) {
      const auto& d = std::get<Delivery>(step);
      if (const auto* batch = std::get_if<velmora::market::QuoteBatch>(&d.payload)) {
        for (const auto* q : batch->messages()) {
          // Each quote in a batch must be the decoder's own stored record for its code, checked by
          // address, with pending set to 1.
          if (decoder.quote(q->latest.code) != &q->latest || q->latest.pending != 1) std::abort();
          if (q->ticks.size() > pushes) std::abort();
        }
      }
    }
    cycle.clear();
  };
  std::size_t pos = 0;
  // The <= gives a final empty line when the input is empty or ends in a newline, and that line
  // runs the cycle. Consecutive newlines run empty cycles.
  while (pos <= input.size()) {
    std::size_t end = input.find('\n', pos);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(pos, end - pos);
    if (line.empty()) {
      run();
    } else {
      cycle.push_back({"20160504 10:00:01", line});
    }
    pos = end + 1;
  }
  // Runs the lines after the last newline. If the input ended in a newline, this decodes an empty
  // cycle.
  run();
  decoder.connectionDown();
  return 0;
}
