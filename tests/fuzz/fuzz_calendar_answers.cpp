// The trading-calendar service's answers: the first byte picks the answer
// (market day or calendar), the rest is its body. The dates a calendar
// answer lists go through the client's date rule as the chart loader does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/market/trading_calendar_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    (void)velmora::market::marketDayAnswer(answer);
    return 0;
  }
  static const std::optional<std::string> passphrase("kfd~toqu~zet");
  for (const std::string& date : velmora::market::calendarAnswerDates(answer, passphrase)) {
    (void)velmora::market::localDateText(velmora::market::localDayStart(date));
  }
  return 0;
}
