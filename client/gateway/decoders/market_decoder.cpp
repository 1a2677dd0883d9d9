#include "client/gateway/decoders/market_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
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

void keepIf(std::string& target, std::string_view value, bool keep) {
  if (keep) {
    target.assign(value);
  } else {
    target.clear();
  }
}

void applyVolume(Quote& q, std::string_view value) {
  const std::int64_t old = wire::readInteger(q.volume);
  const std::int64_t now = wire::readInteger(value);
  if (now >= 0 && now != 0 && old != 0 && old < now) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, now - old).ptr;
    q.currentHand.assign(digits, end);
    q.changeFlags |= market::kVolumeMoved;  // the hand is positive
  } else {
    q.currentHand.assign("0");
  }
  keepIf(q.volume, value, !value.empty() && now >= 0);
}

void applyLast(Quote& q, std::string_view value) {
  if (value != q.last) q.changeFlags |= market::kLastChanged;
  if (value.empty()) {
    q.last.clear();
    return;
  }
  q.last.assign(value);
  const double last = wire::readNumber(q.last);
  if (wire::readNumber(q.high) < last) q.high = q.last;
  if (wire::readNumber(q.low) > last) q.low = q.last;
}

// The key of a plain "key=value" item: the item starts with the key and
// holds no other "=". No key ends another key, so then no other key can be
// inside the item and the value is simply the rest. Null otherwise.
const std::pair<std::string_view, Key>* plainKey(std::string_view item) {
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos || item.find('=', equals + 1) != std::string_view::npos) return nullptr;
  const std::string_view head = item.substr(0, equals + 1);
  for (const auto& key : kKeys) {
    if (key.first == head) return &key;
  }
  return nullptr;
}

// Applies the key rule of the item. True when last or previous close may
// have changed, so change and change percent need working out again.
bool applyKeyRule(Quote& q, std::string_view item) {
  std::string removed;
  std::string_view value;
  Key which{};
  if (const auto* plain = plainKey(item)) {
    which = plain->second;
    value = item.substr(plain->first.size());
  } else {
    const auto found =
        std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& key) { return wire::contains(item, key.first); });
    if (found == kKeys.end()) return false;
    which = found->second;
    removed = wire::removeAll(item, found->first);
    value = removed;
  }
  switch (which) {
    case Key::Last:
      applyLast(q, value);
      return true;
    case Key::BidVolume:
      keepIf(q.bidVolume, value, wire::readInteger(value) >= 0);
      break;
    case Key::BidPrice:
      keepIf(q.bidPrice, value, wire::readNumber(value) > 0);
      break;
    case Key::AskVolume:
      keepIf(q.askVolume, value, wire::readInteger(value) >= 0);
      break;
    case Key::AskPrice:
      keepIf(q.askPrice, value, wire::readNumber(value) > 0);
      break;
    case Key::Volume:
      applyVolume(q, value);
      break;
    case Key::High:
      keepIf(q.high, value, wire::readNumber(value) > 0);
      break;
    case Key::Low:
      keepIf(q.low, value, wire::readNumber(value) > 0);
      break;
    case Key::Open:
      keepIf(q.open, value, !value.empty() && wire::readNumber(value) >= 0);
      break;
    case Key::PrevClose:
      keepIf(q.prevClose, value, !value.empty() && wire::readNumber(value) >= 0);
      return true;
    case Key::Start:
      q.startTime.assign(value);
      break;
    case Key::Stop:
      q.stopTime.assign(value);
      break;
  }
  return false;
}

// Change and change percent from last and previous close, each formatted once.
void updateChange(Quote& q) {
  if (q.last.empty() || q.prevClose.empty()) {
    q.change.clear();
    q.changePercent.clear();
    return;
  }
  const double prevClose = wire::readNumber(q.prevClose);
  wire::assignFixed(q.change, wire::readNumber(q.last) - prevClose);
  if (prevClose == 0) {
    q.changePercent.clear();
  } else {
    // From the change as formatted, as the text a reader sees.
    wire::assignFixed(q.changePercent, wire::readNumber(q.change) * 100 / prevClose);
  }
}

// Converts into a quote message whose texts are copied straight into their
// place: the variant constructs its member from this, so the message is
// built once instead of built empty and then assigned.
struct QuoteMessageFrom {
  std::int32_t stale;
  std::int32_t connectionId;
  const Quote& latest;
  const market::TickList* ticks;

  operator market::QuoteMessage() const {  // NOLINT(google-explicit-constructor)
    return market::QuoteMessage{stale, connectionId, latest, ticks != nullptr ? *ticks : market::TickList{}};
  }
};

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
  applyKeyRule(q, item);
  updateChange(q);
}

std::uint32_t MarketDecoder::find(std::string_view code) const {
  return m_index.find(code, market::codeHash(code),
                      [this](std::uint32_t row) -> std::string_view { return m_contracts[row].entry.code; });
}

const market::Quote* MarketDecoder::quote(std::string_view code) const {
  const std::uint32_t row = find(code);
  return row == market::CodeIndex::kNone ? nullptr : &m_contracts[row].quote;
}

// Built in place in the step list: a quote message is large, and moving it
// would touch every one of its texts again.
void MarketDecoder::appendQuoteMessage(DecoderSteps& steps, const Listed& listed, bool withTicks) const {
  auto& delivery = std::get<Delivery>(steps.emplace_back(std::in_place_type<Delivery>));
  delivery.message = Msg::Quote;
  delivery.payload.emplace<market::QuoteMessage>(
      QuoteMessageFrom{m_stale ? 1 : 0, m_connectionId, listed.quote, withTicks ? &listed.ticks : nullptr});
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
      // The message says what moved over the whole cycle, not only in its
      // last item. It gets its own exact copy of the ticks; the contract
      // keeps the room for the next cycle.
      listed.quote.changeFlags = listed.cycleFlags;
      appendQuoteMessage(steps, listed, true);
      listed.quote.pending = 0;
    }
    listed.cycleFlags = 0;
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
    appendQuoteMessage(steps, listed, false);
  }
  return steps;
}

void MarketDecoder::decodeMessage(std::string_view stamp, std::string_view text, DecoderSteps& steps) {
  // The three status texts share one prefix: one scan for it spares
  // pushes the three full scans.
  if (wire::contains(text, "status:")) {
    if (wire::contains(text, "status:1") && wire::contains(text, "#name:")) m_stale = false;
    if (wire::contains(text, "status:-1")) return;
    if (wire::contains(text, "status:-2")) {
      steps.push_back(deliver(Msg::OutdatedClient));
      return;
    }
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
  const std::uint32_t row = find(code);
  if (row == market::CodeIndex::kNone) return;
  Listed& listed = m_contracts[row];
  Quote& q = listed.quote;
  q.stamp.assign(stamp);
  // Code and name already are the listed ones: a contract list sets them
  // with every quote it resets, and nothing else changes either.
  q.pending = 1;
  q.changeFlags = 0;
  // Change and change percent follow last and previous close only; the
  // quote always holds them worked out, so other items leave them be.
  if (applyKeyRule(q, item)) updateChange(q);
  if (q.changeFlags != 0) listed.ticks.push_back(q);
  listed.cycleFlags |= q.changeFlags;
  if (!listed.queued) {
    listed.queued = true;
    m_changed.push_back(row);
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
    const std::uint32_t row = find(entry.code);
    if (row != market::CodeIndex::kNone) {
      m_contracts[row].entry = std::move(entry);
    } else {
      const auto added = static_cast<std::uint32_t>(m_contracts.size());
      m_contracts.push_back(Listed{std::move(entry), {}, {}, false});
      const std::string_view listedCode = m_contracts.back().entry.code;
      m_index.insert(listedCode, market::codeHash(listedCode), added,
                     [this](std::uint32_t r) -> std::string_view { return m_contracts[r].entry.code; });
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
