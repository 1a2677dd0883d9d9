// Customer lists of the proxy query connection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/gateway/decoders/client_list_decoder.h"

using namespace velmora::gateway;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& step : decodeClientListMessage(text)) {
    const auto* d = std::get_if<Delivery>(&step);
    if (d == nullptr) continue;
    // The output only rebuilds pieces of the input: it can never be much longer.
    const auto& list = std::get<CustomerListText>(d->payload).text;
    if (list.size() > size + 2) std::abort();
  }
  return 0;
}
