#pragma once

#include <string>
#include <unordered_map>

#include "client/market/quote_service_records.h"
#include "client/records/depth_book.h"
#include "client/records/quote.h"

namespace velmora::market {

// Turns real-time items into the quotes the board takes, remembering the
// previous quote of each code for the current hand and the change flags.
// Used by the poller thread only.
class RealtimeQuoteConverter {
 public:
  // The message for one item: its quote as latest and only tick, stale when
  // the code is suspended (status 3). Does not remember the quote.
  QuoteMessage convert(const RealtimeItem& item) const;
  // Remembers the quote as the code's previous one (after it was announced).
  void remember(const Quote& quote) { m_previous[quote.code] = Previous{quote.last, quote.volume}; }

  std::size_t knownCodes() const { return m_previous.size(); }

 private:
  // What the next quote of the code compares with: its last price and volume.
  struct Previous {
    std::string last;
    std::string volume;
  };
  std::unordered_map<std::string, Previous> m_previous;
};

// The five levels of an item as the depth windows take them.
DepthRecord depthRecordOf(const RealtimeItem& item);

}  // namespace velmora::market
