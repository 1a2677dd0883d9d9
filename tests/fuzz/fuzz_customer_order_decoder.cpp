// Customer order reports on the trade connection of the operator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/gateway/decoders/customer_order_decoder.h"

using namespace velmora::gateway;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  DecoderSteps steps = decodeCustomerOrderMessage(text, 0);
  for (const auto& step : steps) {
    const auto* d = std::get_if<Delivery>(&step);
    if (d == nullptr) continue;
    // Only order rows are checked; other deliveries and all actions pass through unchecked.
    if (const auto* row = std::get_if<UserOrderRow>(&d->payload)) {
      // A '#' left in the customer id or the client name aborts: whatever the input, these decoded
      // fields must never carry one.
      if (row->cid.find('#') != std::string::npos || row->clientName.find('#') != std::string::npos) std::abort();
    }
  }
  return 0;
}
