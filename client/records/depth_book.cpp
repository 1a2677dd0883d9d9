/*
 * Keeps a five-level depth book current from a depth connection's text messages and copies it into
 * the ladder's record; apply edits rows in place, and reset restores the blank book.
 */
#include "client/records/depth_book.h"

#include "client/records/text_ops.h"

namespace velmora::market {

namespace wire = gateway::wire;

void DepthBook::reset() {
  static constexpr std::array<std::string_view, 5> kAskLabels{"卖五", "卖四", "卖三", "卖二", "卖一"};
  static constexpr std::array<std::string_view, 5> kBidLabels{"买一", "买二", "买三", "买四", "买五"};
  for (std::size_t i = 0; i < 5; ++i) {
    asks[i] = DepthRow{std::string(kAskLabels[i]), {}, {}, {}};
    bids[i] = DepthRow{std::string(kBidLabels[i]), {}, {}, {}};
  }
  marker = -1;
}

DepthTextResult DepthBook::apply(std::string_view text) {
  text = wire::trim(text);
  if (text.empty()) return DepthTextResult::Empty;
  // A refused re-login is the normal answer after a drop, not the
  // outdated-client notice: only "status:-2" stops every connection.
  if (wire::contains(text, "status:-2")) return DepthTextResult::StatusNotice;
  if (wire::contains(text, "status:-1")) return DepthTextResult::Refused;

  std::size_t pos = 0;
  // Each pass takes the text up to the next '@' and moves past it, so a trailing piece without '@'
  // is never read. Example: "[0][1][1][10.5][3]@" sets bids[0] to 10.5 and 3.
  for (std::size_t end = text.find('@'); end != std::string_view::npos; end = text.find('@', pos)) {
    std::string_view item = text.substr(pos, end - pos);
    pos = end + 1;
    auto fields = wire::bracketItems(item, 5);
    if (fields.size() < 5) continue;
    std::int64_t level = wire::readInteger(fields[0]);
    std::int64_t op = wire::readInteger(fields[1]);
    std::int64_t side = wire::readInteger(fields[2]);
    // Checked before indexing, since level picks an array slot; a side other than 1, such as 0 or
    // 2, lands on the ask side, with level 0 at asks[4].
    if (level < 0 || level > 4) continue;
    DepthRow& row = side == 1 ? bids[static_cast<std::size_t>(level)] : asks[4 - static_cast<std::size_t>(level)];
    if (op == 1) {
      row.price.assign(fields[3]);
      row.volume.assign(fields[4]);
    } else if (op == 2) {
      row.price.clear();
      row.volume.clear();
    }
  }
  // Applied even when no item was read or nothing changed.
  return DepthTextResult::Applied;
}

DepthRecord toDepthRecord(const DepthBook& book) {
  DepthRecord record;
  for (std::size_t i = 0; i < 5; ++i) {
    record.askPrices[i] = book.asks[i].price;
    record.askVolumes[i] = book.asks[i].volume;
    record.bidPrices[i] = book.bids[i].price;
    record.bidVolumes[i] = book.bids[i].volume;
  }
  return record;
}

}  // namespace velmora::market
