/*
 * Turns one real-time answer item into a quote message for the board and a depth record for the
 * depth windows. convert reads each member by its RealtimeField index and derives the stamp,
 * change and change percent. It then compares the quote with the code's entry in m_previous to set
 * the change flags and the current hand. convert only reads that map; remember fills it, so a
 * caller that never calls remember sees every quote as a code's first. Numbers are parsed with
 * strtod and strtoll, so text that does not parse counts as zero.
 */
#include "client/market/realtime_quote_converter.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace velmora::market {

namespace {

using F = RealtimeField;

// printf's %f gives six decimals, e.g. 1.5 becomes "1.500000"; a longer result is formatted again
// into a string sized from the first call's count.
std::string formatF(double value) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, "%f", value);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) return buffer;
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%f", value);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

double toDouble(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

long long toInteger(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

// Date and time are joined by one space and every dash is removed, so a dashed date becomes digits
// only while the time's colons stay.
std::string stampOf(const RealtimeItem& item) {
  std::string stamp;
  stamp.reserve(item[F::date].size() + 1 + item[F::time].size());
  stamp.append(item[F::date]).append(1, ' ').append(item[F::time]);
  std::erase(stamp, '-');
  return stamp;
}

}  // namespace

QuoteMessage RealtimeQuoteConverter::convert(const RealtimeItem& item) const {
  Quote q;
  q.stamp = stampOf(item);
  q.code = item[F::code];
  q.name = item[F::name];
  q.last = item[F::price];
  q.bidVolume = item[F::b1_v];
  q.bidPrice = item[F::b1_p];
  q.askVolume = item[F::a1_v];
  q.askPrice = item[F::a1_p];
  q.volume = item[F::volume];
  q.high = item[F::high];
  q.low = item[F::low];
  q.open = item[F::open];
  q.prevClose = item[F::pre_close];
  // Copies consecutive record members from a1_p on, in record order (a1_p, a1_v, a2_p, ...); the
  // size of levels decides how many.
  for (std::size_t i = 0; i < q.levels.size(); ++i) {
    q.levels[i] = item.values[static_cast<std::size_t>(F::a1_p) + i];
  }
  q.pending = 1;

  // Price 10.5 and pre-close 10 give change "0.500000" and percent "5.000000"; a zero pre-close
  // leaves the percent empty, and an empty price or pre-close leaves both unset.
  if (!item[F::price].empty() && !item[F::pre_close].empty()) {
    double change = toDouble(item[F::price]) - toDouble(item[F::pre_close]);
    double prevClose = toDouble(item[F::pre_close]);
    q.change = formatF(change);
    q.changePercent = prevClose == 0.0 ? std::string() : formatF(change * 100.0 / prevClose);
  }

  // Last prices are compared as text, so "10.0" after "10" counts as a change. Volume 1500 after
  // 1200 gives a hand of 300 and kVolumeMoved; a drop or a zero on either side gives 0.
  if (auto previous = m_previous.find(q.code); previous != m_previous.end()) {
    const Previous& before = previous->second;
    q.changeFlags = 0;
    if (q.last != before.last) q.changeFlags |= kLastChanged;
    long long now = toInteger(q.volume);
    long long then = toInteger(before.volume);
    long long hand = (now != 0 && then != 0 && now > then) ? now - then : 0;
    q.currentHand = std::to_string(hand);
    if (hand != 0) q.changeFlags |= kVolumeMoved;
  } else {
    q.changeFlags = kLastChanged;
    q.currentHand = std::to_string(0);
  }

  QuoteMessage message;
  // push_back copies q before the move, so both the tick and latest hold the full quote.
  message.stale = item[F::status] == "3" ? 1 : 0;
  message.connectionId = 0;
  message.ticks.push_back(q);
  message.latest = std::move(q);
  return message;
}

DepthRecord depthRecordOf(const RealtimeItem& item) {
  DepthRecord record;
  // Asks in display order 卖五 ... 卖一, bids 买一 ... 买五.
  for (std::size_t level = 0; level < 5; ++level) {
    // Level 0 takes ask index a1_p + 8, i.e. a5_p, so asks run five to one while bids run one to
    // five; each volume is the member after its price.
    auto ask = static_cast<std::size_t>(F::a1_p) + 2 * (4 - level);
    auto bid = static_cast<std::size_t>(F::b1_p) + 2 * level;
    record.askPrices[level] = item.values[ask];
    record.askVolumes[level] = item.values[ask + 1];
    record.bidPrices[level] = item.values[bid];
    record.bidVolumes[level] = item.values[bid + 1];
  }
  return record;
}

}  // namespace velmora::market
