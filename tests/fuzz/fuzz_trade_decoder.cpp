// Trade route texts: status words, forced logout and "#@"-ended replies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/gateway/decoders/trade_decoder.h"

using namespace velmora::gateway;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int state : {0, 1}) {
    DecoderSteps steps = decodeTradeMessage(text, state);
    // At most three records per "#@" piece, or two steps for a status text.
    std::size_t pieces = 1;
    for (std::size_t at = text.find("#@"); at != std::string_view::npos; at = text.find("#@", at + 2)) ++pieces;
    if (steps.size() > 3 * pieces + 2) std::abort();
    for (const auto& step : steps) {
      const auto* d = std::get_if<Delivery>(&step);
      if (d == nullptr) continue;
      if (const auto* info = std::get_if<OrderInfo>(&d->payload)) {
        // Fields come from a cut at "#": none can hold one.
        for (const std::string* f : {&info->cid, &info->fnum, &info->oid, &info->st, &info->mg, &info->ps, &info->ot}) {
          if (f->find('#') != std::string::npos) std::abort();
        }
      }
    }
  }
  return 0;
}
