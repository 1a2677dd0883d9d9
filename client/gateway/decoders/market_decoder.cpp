#include "client/gateway/decoders/market_decoder.h"

#include <array>
#include <string>

#include "client/gateway/decoders/reply_fields.h"

namespace velmora::gateway {

namespace {

using market::Quote;
using platform::Msg;

enum class Key { Last, BidVolume, BidPrice, AskVolume, AskPrice, Volume, High, Low, Open, PrevClose, Start, Stop };

constexpr std::array<std::pair<std::string_view, Key>, 12> kKeys{{
    {"lP=", Key::Last},
    {"bS=", Key::BidVolume},
    {"bP=", Key::BidPrice},
    {"aS=", Key::AskVolume},
    {"aP=", Key::AskPrice},
    {"volume=", Key::Volume},
    {"highPrice=", Key::High},
    {"lowPrice=", Key::Low},
    {"openPrice=", Key::Open},
    {"closePrice=", Key::PrevClose},
    {"startTime=", Key::Start},
    {"stopTime=", Key::Stop},
}};

void keepIf(std::string& target, std::string&& value, bool keep) {
  if (keep) {
    target = std::move(value);
  } else {
    target.clear();
  }
}

void applyVolume(Quote& q, std::string&& value) {
  const std::int64_t old = wire::readInteger(q.volume);
  const std::int64_t now = wire::readInteger(value);
  if (now < 0) {
    q.currentHand = "0";
  } else if (now != 0 && old != 0 && old < now) {
    q.currentHand = std::to_string(now - old);
  } else {
    q.currentHand = "0";
  }
  keepIf(q.volume, std::move(value), !value.empty() && now >= 0);
  if (wire::readInteger(q.currentHand) != 0) q.changeFlags |= market::kVolumeMoved;
}

void applyLast(Quote& q, std::string&& value) {
  if (value != q.last) q.changeFlags |= market::kLastChanged;
  if (value.empty()) {
    q.last.clear();
    return;
  }
  q.last = std::move(value);
  const double last = wire::readNumber(q.last);
  if (wire::readNumber(q.high) < last) q.high = q.last;
  if (wire::readNumber(q.low) > last) q.low = q.last;
}

// The first '[' ... ']' pair at or behind pos; false when there is none.
bool nextBracketItem(std::string_view text, std::size_t& pos, std::string_view& item) {
  std::size_t open = text.find('[', pos);
  std::size_t close = text.find(']', pos);
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  item = text.substr(open + 1, close - open - 1);
  pos = close + 1;
  return true;
}

}  // namespace

void applyPushItem(Quote& q, std::string_view item) {
  for (const auto& [key, which] : kKeys) {
    if (!wire::contains(item, key)) continue;
    std::string value = wire::removeAll(item, key);
    switch (which) {
      case Key::Last:
        applyLast(q, std::move(value));
        break;
      case Key::BidVolume:
        keepIf(q.bidVolume, std::move(value), wire::readInteger(value) >= 0);
        break;
      case Key::BidPrice:
        keepIf(q.bidPrice, std::move(value), wire::readNumber(value) > 0);
        break;
      case Key::AskVolume:
        keepIf(q.askVolume, std::move(value), wire::readInteger(value) >= 0);
        break;
      case Key::AskPrice:
        keepIf(q.askPrice, std::move(value), wire::readNumber(value) > 0);
        break;
      case Key::Volume:
        applyVolume(q, std::move(value));
        break;
      case Key::High:
        keepIf(q.high, std::move(value), wire::readNumber(value) > 0);
        break;
      case Key::Low:
        keepIf(q.low, std::move(value), wire::readNumber(value) > 0);
        break;
      case Key::Open:
        keepIf(q.open, std::move(value), !value.empty() && wire::readNumber(value) >= 0);
        break;
      case Key::PrevClose:
        keepIf(q.prevClose, std::move(value), !value.empty() && wire::readNumber(value) >= 0);
        break;
      case Key::Start:
        q.startTime = std::move(value);
        break;
      case Key::Stop:
        q.stopTime = std::move(value);
        break;
    }
    break;
  }
  if (!q.last.empty() && !q.prevClose.empty()) {
    const double prevClose = wire::readNumber(q.prevClose);
    q.change = wire::formatFixed(wire::readNumber(q.last) - prevClose);
    if (prevClose == 0) {
      q.changePercent.clear();
    } else {
      q.changePercent = wire::formatFixed(wire::readNumber(q.change) * 100 / prevClose);
    }
  } else {
    q.change.clear();
    q.changePercent.clear();
  }
}

const market::Quote* MarketDecoder::quote(std::string_view code) const {
  auto it = m_index.find(code);
  return it == m_index.end() ? nullptr : &m_contracts[it->second].quote;
}

// Built in place in the step list: a quote message is large, and moving it
// costs as much as copying its forty texts.
market::QuoteMessage& MarketDecoder::appendQuoteMessage(DecoderSteps& steps, const Listed& listed) const {
  auto& delivery = std::get<Delivery>(steps.emplace_back(std::in_place_type<Delivery>));
  delivery.message = Msg::Quote;
  auto& message = delivery.payload.emplace<market::QuoteMessage>();
  message.stale = m_stale ? 1 : 0;
  message.connectionId = m_connectionId;
  message.latest = listed.quote;
  return message;
}

DecoderSteps MarketDecoder::decodeCycle(std::span<const StampedText> messages) {
  DecoderSteps steps;
  for (const StampedText& m : messages) {
    for (std::string_view reply : wire::replies(m.text)) decodeMessage(m.stamp, reply, steps);
  }
  steps.reserve(steps.size() + m_changed.size());
  for (std::size_t index : m_changed) {
    Listed& listed = m_contracts[index];
    listed.queued = false;
    if (listed.quote.pending != 0) {
      appendQuoteMessage(steps, listed).ticks = std::move(listed.ticks);
      listed.quote.pending = 0;
    }
    listed.ticks.clear();
  }
  m_changed.clear();
  return steps;
}

DecoderSteps MarketDecoder::connectionDown() {
  DecoderSteps steps;
  if (m_stale) return steps;
  m_stale = true;
  steps.reserve(m_contracts.size());
  for (Listed& listed : m_contracts) {
    listed.ticks.clear();
    appendQuoteMessage(steps, listed);
  }
  return steps;
}

void MarketDecoder::decodeMessage(std::string_view stamp, std::string_view text, DecoderSteps& steps) {
  if (isReloginAccepted(text)) m_stale = false;
  if (isReloginRefused(text)) return;
  if (isOutdatedClient(text)) {
    steps.push_back(deliver(Msg::OutdatedClient));
    return;
  }
  if (wire::contains(text, "contractlist")) {
    contractList(text, steps);
    return;
  }
  // The pieces between "@"s; pieces too short to hold two items are skipped anyway.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('@', pos);
    if (end == std::string_view::npos) end = text.size();
    push(stamp, text.substr(pos, end - pos));
    pos = end + 1;
  }
}

void MarketDecoder::push(std::string_view stamp, std::string_view piece) {
  std::size_t pos = 0;
  std::string_view code;
  std::string_view item;
  if (!nextBracketItem(piece, pos, code) || !nextBracketItem(piece, pos, item)) return;
  auto it = m_index.find(code);
  if (it == m_index.end()) return;
  Listed& listed = m_contracts[it->second];
  Quote& q = listed.quote;
  q.stamp.assign(stamp);
  q.code = listed.entry.code;
  q.name = listed.entry.name;
  q.pending = 1;
  q.changeFlags = 0;
  applyPushItem(q, item);
  if (q.changeFlags != 0) listed.ticks.push_back(q);
  if (!listed.queued) {
    listed.queued = true;
    m_changed.push_back(it->second);
  }
}

void MarketDecoder::contractList(std::string_view text, DecoderSteps& steps) {
  for (std::string_view item : wire::bracketItems(text)) {
    auto pieces = wire::split(item, "|");
    if (pieces[0] == "contractlist") {
      if (pieces.size() < 2) continue;
      m_header.marketCode = pieces[1];
      if (pieces.size() > 2) {
        std::size_t dash = pieces[2].find('-');
        if (dash != std::string_view::npos && dash >= 1) {
          m_header.boardName = pieces[2].substr(0, dash);
          m_header.boardNote = pieces[2].substr(dash + 1);
        }
      }
      continue;
    }
    if (pieces.size() < 3) continue;
    market::ContractListEntry entry{std::string(pieces[0]), std::string(pieces[1]), wire::readInt32(pieces[2]),
                                    pieces.size() > 3 ? std::string(pieces[3]) : std::string("NULL")};
    auto it = m_index.find(entry.code);
    if (it != m_index.end()) {
      m_contracts[it->second].entry = std::move(entry);
    } else {
      m_index.emplace(entry.code, m_contracts.size());
      m_contracts.push_back(Listed{std::move(entry), {}, {}, false});
    }
  }
  if (m_contracts.empty()) return;
  market::ContractList list;
  list.header = m_header;
  for (Listed& listed : m_contracts) {
    listed.quote = Quote{};
    listed.quote.code = listed.entry.code;
    listed.quote.name = listed.entry.name;
    listed.ticks.clear();
    list.contracts.insert_or_assign(listed.entry.code, listed.entry);
  }
  steps.push_back(deliver(Msg::ContractList, std::move(list)));
}

}  // namespace velmora::gateway
