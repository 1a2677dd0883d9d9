// The answers of the A-share quote services: the first byte picks the
// service (0 list, 1 real-time, 2 K-data), the rest is the answer body. The
// list is decrypted with the fixed passphrase its seeds were sealed with.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/market/kdata_bars.h"
#include "client/market/quote_service_answers.h"
#include "client/market/realtime_quote_converter.h"

using namespace velmora::market;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const ServiceCipher cipher("kfd~toqu~zet");
  std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      (void)decodeShareListAnswer(answer, cipher);
      break;
    case 1:
      if (auto items = decodeRealtimeAnswer(answer)) {
        RealtimeQuoteConverter converter;
        for (const auto& item : *items) {
          auto message = converter.convert(item);
          converter.remember(message.latest);
          (void)depthRecordOf(item);
        }
      }
      break;
    default:
      if (auto bars = decodeKDataAnswer(answer, "600000")) {
        (void)buildBarList(*bars, 5);
        (void)buildBarList(*bars, kPeriodDay);
      }
      break;
  }
  return 0;
}
