#include "client/gateway/decoders/market_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "client/gateway/decoders/reply_fields.h"
#include "client/records/short_copy.h"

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

// The texts of a quote the push rules write.
enum class T : std::uint8_t {
  Last,
  BidVolume,
  BidPrice,
  AskVolume,
  AskPrice,
  Volume,
  CurrentHand,
  High,
  Low,
  Open,
  PrevClose,
  Change,
  ChangePercent,
  StartTime,
  StopTime
};

constexpr std::array<std::string Quote::*, 15> kTexts{
    &Quote::last,      &Quote::bidVolume,   &Quote::bidPrice,      &Quote::askVolume, &Quote::askPrice,
    &Quote::volume,    &Quote::currentHand, &Quote::high,          &Quote::low,       &Quote::open,
    &Quote::prevClose, &Quote::change,      &Quote::changePercent, &Quote::startTime, &Quote::stopTime};

// Most pushes rewrite a text with one of the same length ("45.12" for
// "45.10", the next stamp of a session): then a plain copy does.
void assignText(std::string& target, std::string_view value) {
  if (target.size() == value.size() && value.size() <= 32) {
    market::copyShort(target.data(), value.data(), value.size());
  } else {
    target.assign(value);
  }
}

// The push rules below read and write a quote through an accessor: a plain
// Quote, whose numbers are read from its texts each time, or a listed
// contract's, whose numbers are kept beside it.
class QuoteAccess {
 public:
  explicit QuoteAccess(Quote& q) : m_q(q) {}

  std::string_view text(T which) const { return field(which); }
  void set(T which, std::string_view value) { assignText(field(which), value); }
  void setNumber(T which, std::string_view value, double) { set(which, value); }
  void setVolume(std::string_view value, std::int64_t) { set(T::Volume, value); }
  void clear(T which) { field(which).clear(); }
  void setFixed(T which, double value) { wire::assignFixed(field(which), value); }
  double number(T which) const { return wire::readNumber(field(which)); }
  std::int64_t volume() const { return wire::readInteger(m_q.volume); }
  void flag(std::int32_t bits) { m_q.changeFlags |= bits; }

 protected:
  std::string& field(T which) const { return m_q.*kTexts[static_cast<std::size_t>(which)]; }
  Quote& m_q;
};

// A quote with the numbers of its last, high, low, previous close and
// volume kept: every write of one of those texts writes its number too.
class KeptAccess : public QuoteAccess {
 public:
  KeptAccess(Quote& q, QuoteNumbers& numbers) : QuoteAccess(q), m_numbers(numbers) {}

  void set(T which, std::string_view value) {
    assignText(field(which), value);
    if (double* kept = numberOf(which)) *kept = wire::readNumber(value);
    if (which == T::Volume) m_numbers.volume = wire::readInteger(value);
  }
  void setNumber(T which, std::string_view value, double number) {
    assignText(field(which), value);
    *numberOf(which) = number;
  }
  void setVolume(std::string_view value, std::int64_t volume) {
    assignText(m_q.volume, value);
    m_numbers.volume = volume;
  }
  void clear(T which) {
    field(which).clear();
    if (double* kept = numberOf(which)) *kept = 0;  // an empty text reads 0
    if (which == T::Volume) m_numbers.volume = 0;
  }
  double number(T which) const {
    if (const double* kept = numberOf(which)) return *kept;
    return QuoteAccess::number(which);
  }
  std::int64_t volume() const { return m_numbers.volume; }

 private:
  double* numberOf(T which) const {
    switch (which) {
      case T::Last:
        return &m_numbers.last;
      case T::High:
        return &m_numbers.high;
      case T::Low:
        return &m_numbers.low;
      case T::PrevClose:
        return &m_numbers.prevClose;
      default:
        return nullptr;
    }
  }

  QuoteNumbers& m_numbers;
};

template <class Q>
void keepIf(Q& q, T which, std::string_view value, bool keep) {
  if (keep) {
    q.set(which, value);
  } else {
    q.clear(which);
  }
}

// A price kept with the number it reads as.
template <class Q>
void keepNumberIf(Q& q, T which, std::string_view value, double number, bool keep) {
  if (keep) {
    q.setNumber(which, value, number);
  } else {
    q.clear(which);
  }
}

template <class Q>
void applyVolume(Q& q, std::string_view value) {
  const std::int64_t old = q.volume();
  const std::int64_t now = wire::readInteger(value);
  if (now >= 0 && now != 0 && old != 0 && old < now) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, now - old).ptr;
    q.set(T::CurrentHand, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    q.flag(market::kVolumeMoved);  // the hand is positive
  } else {
    q.set(T::CurrentHand, "0");
  }
  if (!value.empty() && now >= 0) {
    q.setVolume(value, now);
  } else {
    q.clear(T::Volume);
  }
}

template <class Q>
void applyLast(Q& q, std::string_view value) {
  if (!market::sameText(value, q.text(T::Last))) q.flag(market::kLastChanged);
  if (value.empty()) {
    q.clear(T::Last);
    return;
  }
  const double last = wire::readNumber(value);
  q.setNumber(T::Last, value, last);
  if (q.number(T::High) < last) q.setNumber(T::High, q.text(T::Last), last);
  if (q.number(T::Low) > last) q.setNumber(T::Low, q.text(T::Last), last);
}

// The first c at or behind pos, or npos. Push pieces are a few dozen
// bytes: a plain loop beats a library call.
std::size_t findChar(std::string_view text, char c, std::size_t pos) {
  for (; pos < text.size(); ++pos) {
    if (text[pos] == c) return pos;
  }
  return std::string_view::npos;
}

// The key of a plain "key=value" item: the item starts with the key and
// holds no other "=". No key ends another key, so then no other key can be
// inside the item and the value is simply the rest. Null otherwise. No key
// starts another either, so the first two letters tell which key it can be.
const std::pair<std::string_view, Key>* plainKey(std::string_view item) {
  if (item.size() < 3) return nullptr;
  std::size_t at = 0;
  switch (item[0]) {
    case 'l':
      at = item[1] == 'P' ? 0 : 7;
      break;
    case 'b':
      at = item[1] == 'S' ? 1 : 2;
      break;
    case 'a':
      at = item[1] == 'S' ? 3 : 4;
      break;
    case 'v':
      at = 5;
      break;
    case 'h':
      at = 6;
      break;
    case 'o':
      at = 8;
      break;
    case 'c':
      at = 9;
      break;
    case 's':
      at = item[2] == 'a' ? 10 : 11;
      break;
    default:
      return nullptr;
  }
  const auto& key = kKeys[at];
  if (item.size() < key.first.size() || !market::sameText(item.substr(0, key.first.size()), key.first)) return nullptr;
  if (findChar(item, '=', key.first.size()) != std::string_view::npos) return nullptr;
  return &key;
}

// Applies the key rule of the item. True when last or previous close may
// have changed, so change and change percent need working out again.
template <class Q>
bool applyKeyRule(Q& q, std::string_view item) {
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
      keepIf(q, T::BidVolume, value, wire::readInteger(value) >= 0);
      break;
    case Key::BidPrice:
      keepIf(q, T::BidPrice, value, wire::readNumber(value) > 0);
      break;
    case Key::AskVolume:
      keepIf(q, T::AskVolume, value, wire::readInteger(value) >= 0);
      break;
    case Key::AskPrice:
      keepIf(q, T::AskPrice, value, wire::readNumber(value) > 0);
      break;
    case Key::Volume:
      applyVolume(q, value);
      break;
    case Key::High: {
      const double high = wire::readNumber(value);
      keepNumberIf(q, T::High, value, high, high > 0);
      break;
    }
    case Key::Low: {
      const double low = wire::readNumber(value);
      keepNumberIf(q, T::Low, value, low, low > 0);
      break;
    }
    case Key::Open:
      keepIf(q, T::Open, value, !value.empty() && wire::readNumber(value) >= 0);
      break;
    case Key::PrevClose: {
      const double prevClose = wire::readNumber(value);
      keepNumberIf(q, T::PrevClose, value, prevClose, !value.empty() && prevClose >= 0);
      return true;
    }
    case Key::Start:
      q.set(T::StartTime, value);
      break;
    case Key::Stop:
      q.set(T::StopTime, value);
      break;
  }
  return false;
}

// Change and change percent from last and previous close, each formatted once.
template <class Q>
void updateChange(Q& q) {
  if (q.text(T::Last).empty() || q.text(T::PrevClose).empty()) {
    q.clear(T::Change);
    q.clear(T::ChangePercent);
    return;
  }
  const double prevClose = q.number(T::PrevClose);
  q.setFixed(T::Change, q.number(T::Last) - prevClose);
  if (prevClose == 0) {
    q.clear(T::ChangePercent);
  } else {
    // From the change as formatted, as the text a reader sees.
    q.setFixed(T::ChangePercent, wire::readNumber(q.text(T::Change)) * 100 / prevClose);
  }
}

// The first '[' ... ']' pair at or behind pos; false when there is none, or
// when the first ']' comes before the first '['.
bool nextBracketItem(std::string_view text, std::size_t& pos, std::string_view& item) {
  std::size_t open = pos;
  while (open < text.size() && text[open] != '[') {
    if (text[open] == ']') return false;
    ++open;
  }
  const std::size_t close = findChar(text, ']', open);
  if (close == std::string_view::npos) return false;
  item = text.substr(open + 1, close - open - 1);
  pos = close + 1;
  return true;
}

}  // namespace

void applyPushItem(Quote& q, std::string_view item) {
  QuoteAccess access(q);
  applyKeyRule(access, item);
  updateChange(access);
}

std::uint32_t MarketDecoder::find(std::string_view code) const {
  return m_index.find(code, market::codeHash(code),
                      [this](std::uint32_t row) -> std::string_view { return m_entries[row].code; });
}

const market::Quote* MarketDecoder::quote(std::string_view code) const {
  const std::uint32_t row = find(code);
  return row == market::CodeIndex::kNone ? nullptr : &m_contracts[row].message.latest;
}

// What the last call announced was sent as it stood; only now does it stop
// being pending and give up its ticks (their room stays for this cycle).
void MarketDecoder::settlePreviousCall() {
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < m_changed.size(); ++i) {
    if (i + kAhead < m_changed.size()) {
      const Listed& later = m_contracts[m_changed[i + kAhead]];
      __builtin_prefetch(&later.message.latest.pending);
      __builtin_prefetch(&later.queued);
    }
    Listed& listed = m_contracts[m_changed[i]];
    listed.queued = false;
    listed.cycleFlags = 0;
    listed.message.latest.pending = 0;
    listed.message.ticks.clear();
  }
  m_ticks->clear();  // after the lists kept there
  m_changed.clear();
  m_batch.clear();
  m_steps.clear();
}

void MarketDecoder::sendBatch() {
  if (m_batch.empty()) return;
  m_steps.push_back(deliver(Msg::Quote, market::QuoteBatch(m_batch)));
}

// Pushes name contracts all over a long list, and each contract's first
// touch in a cycle misses the caches three times in a row: its index slot,
// its row, then the stamp the row points to. Cursors running
// ahead of the decoding ask for each in turn, so the misses of many pushes
// overlap instead of coming one after another. Hints only: a cursor reads
// the index by hash alone and never changes anything.
void MarketDecoder::fetchAhead() {
  constexpr std::size_t kOpenAhead = 6;
  constexpr std::size_t kGuessAhead = 14;
  constexpr std::size_t kHashAhead = 24;
  static_assert(kHashAhead < Ahead::kRing);
  // A short list stays in the caches: asking ahead would only cost.
  constexpr std::size_t kCachedBytes = 256 * 1024;
  if (m_contracts.size() * sizeof(Listed) < kCachedBytes) return;
  Ahead& a = m_ahead;
  while (a.hashed < a.decoded + kHashAhead && a.message < a.messages.size()) {
    const std::string_view text = a.messages[a.message].text;
    if (a.pos >= text.size()) {
      ++a.message;
      a.pos = 0;
      continue;
    }
    std::size_t end = findChar(text, '@', a.pos);
    if (end == std::string_view::npos) end = text.size();
    std::size_t pos = a.pos;
    std::string_view code;
    Ahead::Found& found = a.found[a.hashed++ % Ahead::kRing];
    found.named = nextBracketItem(text.substr(0, end), pos, code);
    found.code = code.data();
    a.pos = end + 1;
    if (!found.named) continue;
    found.hash = market::codeHash(code);
    found.lines = linesTouched(text.substr(pos, end - pos));
    m_index.prefetch(found.hash);
  }
  for (; a.guessed < a.hashed && a.guessed < a.decoded + kGuessAhead; ++a.guessed) {
    Ahead::Found& found = a.found[a.guessed % Ahead::kRing];
    found.row = found.named ? m_index.guess(found.hash) : market::CodeIndex::kNone;
    if (found.row == market::CodeIndex::kNone) continue;
    const char* at = reinterpret_cast<const char*>(&m_contracts[found.row]);
    for (std::uint32_t lines = found.lines; lines != 0; lines &= lines - 1) {
      __builtin_prefetch(at + 64 * static_cast<unsigned>(__builtin_ctz(lines)));
    }
  }
  for (; a.opened < a.guessed && a.opened < a.decoded + kOpenAhead; ++a.opened) {
    const Ahead::Found& found = a.found[a.opened % Ahead::kRing];
    if (found.row == market::CodeIndex::kNone) continue;
    const market::QuoteMessage& message = m_contracts[found.row].message;
    __builtin_prefetch(message.latest.stamp.data());
  }
}

// The cache lines of a row a push of the item (what follows the code)
// touches, a bit each: a price or volume that may take a tick reads the
// whole quote; the book and the day's range write one or two texts.
std::uint32_t MarketDecoder::linesTouched(std::string_view rest) {
  struct Lines {
    std::uint32_t whole = 0;
    std::uint32_t always = 0;
    std::uint32_t bid = 0;
    std::uint32_t ask = 0;
    std::uint32_t range = 0;
    std::uint32_t open = 0;
    std::uint32_t times = 0;
  };
  static const Lines kLines = [] {
    static_assert(sizeof(Listed) <= 64 * 32);
    const auto row = std::make_unique<Listed>();
    const char* base = reinterpret_cast<const char*>(row.get());
    auto of = [&](const void* member, std::size_t size) {
      const auto first = static_cast<std::size_t>(static_cast<const char*>(member) - base);
      std::uint32_t lines = 0;
      for (std::size_t line = first / 64; line <= (first + size - 1) / 64; ++line) lines |= 1u << line;
      return lines;
    };
    const Quote& q = row->message.latest;
    Lines l;
    l.whole = of(base, sizeof(Listed));
    // A code of up to eight bytes is read from its first line only.
    const std::size_t codeHead = sizeof(char*) + sizeof(std::size_t) + 8;
    l.always = of(&q.stamp, sizeof q.stamp) | of(&q.code, codeHead) | of(&q.pending, sizeof q.pending) |
               of(&q.changeFlags, sizeof q.changeFlags) | of(&row->numbers, sizeof row->numbers) |
               of(&row->cycleFlags, sizeof row->cycleFlags) | of(&row->queued, sizeof row->queued);
    l.bid = of(&q.bidVolume, sizeof q.bidVolume) | of(&q.bidPrice, sizeof q.bidPrice);
    l.ask = of(&q.askVolume, sizeof q.askVolume) | of(&q.askPrice, sizeof q.askPrice);
    l.range = of(&q.high, sizeof q.high) | of(&q.low, sizeof q.low);
    l.open = of(&q.open, sizeof q.open);
    l.times = of(&q.startTime, sizeof q.startTime) | of(&q.stopTime, sizeof q.stopTime);
    return l;
  }();
  if (rest.size() < 3 || rest[0] != '[') return kLines.whole;
  switch (rest[1]) {
    case 'b':
      return kLines.always | kLines.bid;
    case 'a':
      return kLines.always | kLines.ask;
    case 'h':
      return kLines.always | kLines.range;
    case 'l':
      return rest[2] == 'o' ? kLines.always | kLines.range : kLines.whole;
    case 'o':
      return kLines.always | kLines.open;
    case 's':
      return kLines.always | kLines.times;
    default:
      return kLines.whole;
  }
}

const DecoderSteps& MarketDecoder::decodeCycle(std::span<const StampedText> messages) {
  settlePreviousCall();
  m_ahead = Ahead{messages};
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const StampedText& m = messages[i];
    // Texts that are not pushes leave the cursors ahead behind: each
    // message starts them again from its own pushes.
    if (m_ahead.message < i) {
      m_ahead.message = i;
      m_ahead.pos = 0;
      m_ahead.hashed = m_ahead.guessed = m_ahead.opened = m_ahead.decoded;
    }
    // The replies of the message, each with its "#@", without a list of them.
    std::size_t pos = 0;
    while (pos < m.text.size()) {
      const std::size_t hit = m.text.find("#@", pos);
      const std::size_t end = hit == std::string_view::npos ? m.text.size() : hit + 2;
      decodeMessage(m.stamp, m.text.substr(pos, end - pos));
      pos = end;
    }
  }
  const std::int32_t stale = m_stale ? 1 : 0;
  for (std::size_t index : m_changed) {
    Listed& listed = m_contracts[index];
    // A contract list later in the cycle may have reset the quote.
    if (listed.message.latest.pending == 0) continue;
    // The message says what moved over the whole cycle, not only in its last item.
    listed.message.latest.changeFlags = listed.cycleFlags;
    listed.message.stale = stale;
    m_batch.push_back(&listed.message);
  }
  m_ahead = Ahead{};
  sendBatch();
  return m_steps;
}

const DecoderSteps& MarketDecoder::connectionDown() {
  settlePreviousCall();
  if (m_stale) return m_steps;
  m_stale = true;
  m_batch.reserve(m_contracts.size());
  for (Listed& listed : m_contracts) {
    listed.message.stale = 1;
    listed.message.ticks.clear();
    m_batch.push_back(&listed.message);
  }
  sendBatch();
  return m_steps;
}

void MarketDecoder::decodeMessage(std::string_view stamp, std::string_view text) {
  // The three status texts share one prefix: one scan for it spares
  // pushes the three full scans.
  if (wire::contains(text, "status:")) {
    if (wire::contains(text, "status:1") && wire::contains(text, "#name:")) m_stale = false;
    if (wire::contains(text, "status:-1")) return;
    if (wire::contains(text, "status:-2")) {
      m_steps.push_back(deliver(Msg::OutdatedClient));
      return;
    }
  }
  if (wire::contains(text, "contractlist")) {
    contractList(text);
    return;
  }
  // The pieces between "@"s; pieces too short to hold two items are skipped anyway.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = findChar(text, '@', pos);
    if (end == std::string_view::npos) end = text.size();
    push(stamp, text.substr(pos, end - pos));
    pos = end + 1;
  }
}

void MarketDecoder::push(std::string_view stamp, std::string_view piece) {
  // The cursor ahead hashed this piece's code already, unless the count
  // of pieces went astray.
  const Ahead::Found& ahead = m_ahead.found[m_ahead.decoded % Ahead::kRing];
  const bool hashedAhead = m_ahead.decoded < m_ahead.hashed;
  ++m_ahead.decoded;
  fetchAhead();
  std::size_t pos = 0;
  std::string_view code;
  std::string_view item;
  if (!nextBracketItem(piece, pos, code) || !nextBracketItem(piece, pos, item)) return;
  const std::uint64_t hash =
      hashedAhead && ahead.named && ahead.code == code.data() ? ahead.hash : market::codeHash(code);
  // The quote holds the listed code too, on the row the push touches anyway.
  const std::uint32_t row = m_index.find(
      code, hash, [this](std::uint32_t r) -> std::string_view { return m_contracts[r].message.latest.code; });
  if (row == market::CodeIndex::kNone) return;
  Listed& listed = m_contracts[row];
  Quote& q = listed.message.latest;
  assignText(q.stamp, stamp);
  // Code and name already are the listed ones: a contract list sets them
  // with every quote it resets, and nothing else changes either.
  q.pending = 1;
  q.changeFlags = 0;
  KeptAccess access(q, listed.numbers);
  // Change and change percent follow last and previous close only; the
  // quote always holds them worked out, so other items leave them be.
  if (applyKeyRule(access, item)) updateChange(access);
  if (q.changeFlags != 0) listed.message.ticks.push_back(q, *m_ticks);
  listed.cycleFlags |= q.changeFlags;
  if (!listed.queued) {
    listed.queued = true;
    m_changed.push_back(row);
  }
}

void MarketDecoder::contractList(std::string_view text) {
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
      m_entries[row] = std::move(entry);
    } else {
      const auto added = static_cast<std::uint32_t>(m_contracts.size());
      m_contracts.push_back(Listed{});
      m_entries.push_back(std::move(entry));
      const std::string_view listedCode = m_entries.back().code;
      m_index.insert(listedCode, market::codeHash(listedCode), added,
                     [this](std::uint32_t r) -> std::string_view { return m_entries[r].code; });
    }
  }
  if (m_contracts.empty()) return;
  market::ContractList list;
  list.header = m_header;
  for (std::size_t row = 0; row < m_contracts.size(); ++row) {
    const market::ContractListEntry& entry = m_entries[row];
    market::QuoteMessage& message = m_contracts[row].message;
    Quote& q = message.latest;
    q = Quote{};
    m_contracts[row].numbers = QuoteNumbers{};
    q.code = entry.code;
    q.name = entry.name;
    message.stale = m_stale ? 1 : 0;
    message.connectionId = m_connectionId;
    message.ticks.clear();
    list.contracts.insert_or_assign(entry.code, entry);
  }
  m_steps.push_back(deliver(Msg::ContractList, std::move(list)));
}

}  // namespace velmora::gateway
