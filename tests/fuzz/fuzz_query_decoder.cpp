// Query server replies, plus the properties of the text operations they use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/desk/history_query.h"
#include "client/desk/order_rows.h"
#include "client/gateway/decoders/query_decoder.h"
#include "client/records/text_ops.h"

using namespace velmora::gateway;

namespace {

// split() drops only a final separator: joining the pieces gives the text back.
void checkSplit(std::string_view text, std::string_view separator) {
  auto pieces = wire::split(text, separator);
  // Even an empty text must split into one piece, which is what makes pieces[0] below valid.
  if (pieces.empty()) std::abort();
  std::string joined(pieces[0]);
  for (std::size_t i = 1; i < pieces.size(); ++i) joined.append(separator).append(pieces[i]);
  // Rejoining must rebuild the text exactly or minus one final separator; for example, pieces of
  // "a@b@" rejoin to "a@b", which plus "@" gives the text back.
  if (joined != text && joined + std::string(separator) != text) std::abort();
  if (separator != "@") return;
  // Only for "@": field(n) must match piece n, and the first index past the pieces must give an
  // empty view.
  for (std::size_t n = 0; n <= pieces.size(); ++n) {
    if (wire::field(text, n) != (n < pieces.size() ? pieces[n] : std::string_view())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  checkSplit(text, "@");
  checkSplit(text, "#@");
  // The head cut for 8 may run to 16 bytes but must be a prefix of the text, and the tail cut must
  // be a suffix.
  if (wire::gbkHead(text, 8).size() > 8 * 2 || !text.starts_with(wire::gbkHead(text, 8))) std::abort();
  if (!text.ends_with(wire::gbkTail(text, 8))) std::abort();
  (void)wire::readNumber(text);
  (void)wire::readInteger(text);

  // The same text goes through both decoder states.
  for (int state : {0, 1}) {
    for (const auto& step : decodeQueryMessage(text, state)) {
      const auto* d = std::get_if<Delivery>(&step);
      if (d == nullptr) continue;
      if (const auto* page = std::get_if<SubmittedOrdersPage>(&d->payload)) {
        // Each page must carry its item count in lparam and hold no more items than the input has
        // bytes.
        if (static_cast<std::size_t>(d->lparam) != page->items.size() || page->items.size() > size) std::abort();
        // The desk's rows and report lines of every item.
        for (const auto& item : page->items) {
          auto row = velmora::desk::rowFromItem(item);
          if (velmora::desk::orderListLine(row, 2).empty()) std::abort();
          (void)velmora::desk::executionRowText(row, 3);
          // Unlike the two row calls, the report line is built from the raw item, and it must end
          // in a newline.
          if (velmora::desk::historyReportLine(item, 2).back() != '\n') std::abort();
        }
      }
    }
  }
  return 0;
}
