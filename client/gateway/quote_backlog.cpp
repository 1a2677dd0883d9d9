/*
 * Folds a market connection's pushes while its reader lags. Each "[code][item]" pair is kept per
 * contract in a slot chosen by the item's market key. A later item with the same key replaces the
 * earlier one and counts as shed. Items with no known key replace only an identical item. take
 * rebuilds one message from all the kept items in the order they were last updated. For each
 * contract, the highest and lowest last prices seen since the previous take are put in front of
 * its latest last price.
 */
#include "client/gateway/quote_backlog.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace velmora::gateway {

namespace {

// The market decoder's keys, in the order it tests them.
constexpr std::array<std::string_view, 12> kKeys = {
    "lP=",        "bS=",       "bP=",        "aS=",         "aP=",        "volume=",
    "highPrice=", "lowPrice=", "openPrice=", "closePrice=", "startTime=", "stopTime="};

// Indexes into kKeys for the last price and the high and low items.
constexpr int kLastKey = 0;
constexpr int kHighKey = 6;
constexpr int kLowKey = 7;

// The number of a plain "lP=NUMBER" item.
bool lastValue(std::string_view item, double& value) {
  if (!item.starts_with(kKeys[kLastKey])) return false;
  std::string_view text = item.substr(kKeys[kLastKey].size());
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only a number that fills the whole text after "lP=" counts; "lP=12.5x" is not a plain last
  // price.
  return ec == std::errc() && end == text.data() + text.size();
}

// Index of the first key the item contains, or -1. Every key ends in "=",
// so an item with a single "=" can only hold the key that ends there.
int keyOf(std::string_view item) {
  std::size_t eq = item.find('=');
  if (eq == std::string_view::npos) return -1;
  // Example: "xlP=5" has one "=", its head "xlP=" ends with "lP=", so the key is 0. With several
  // "=", the first key found in kKeys order wins.
  if (item.find('=', eq + 1) == std::string_view::npos) {
    std::string_view head = item.substr(0, eq + 1);
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      if (head.ends_with(kKeys[k])) return static_cast<int>(k);
    }
    return -1;
  }
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    if (item.find(kKeys[k]) != std::string_view::npos) return static_cast<int>(k);
  }
  return -1;
}

// The next "[...]" item of a piece behind `pos`, as the decoders cut them.
bool nextItem(std::string_view piece, std::size_t& pos, std::string_view& item) {
  std::size_t open = piece.find('[', pos);
  std::size_t close = piece.find(']', pos);
  // A "]" before the next "[" ends the search, so a malformed piece yields no further items.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  item = piece.substr(open + 1, close - open - 1);
  pos = close + 1;
  return true;
}

}  // namespace

bool QuoteBacklog::foldable(std::string_view text) {
  // Status replies and contract lists are never folded; queueMessage queues them in order instead.
  return text.find("status:") == std::string_view::npos && text.find("contractlist") == std::string_view::npos;
}

void QuoteBacklog::fold(std::string_view stamp, std::string_view text) {
  // The folded message carries the stamp of the latest text folded into it.
  m_stamp.assign(stamp);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('@', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(pos, end - pos);
    std::size_t at = 0;
    std::string_view code;
    std::string_view item;
    // Only the first two items of a piece are used, as code and value; a piece with fewer is
    // ignored.
    if (nextItem(piece, at, code) && nextItem(piece, at, item)) foldItem(code, item);
    pos = end + 1;
  }
}

void QuoteBacklog::trackExtremes(Contract& contract, int key, std::string_view item) {
  // A high or low item from the server drops the tracked extreme, so only last prices after it are
  // compared.
  if (key == kHighKey) contract.highest.sequence = 0;
  if (key == kLowKey) contract.lowest.sequence = 0;
  double value = 0;
  if (key != kLastKey || !lastValue(item, value)) return;
  // Here sequence 1 only marks the extreme as set; it takes no part in the output order.
  if (contract.highest.sequence == 0 || value > contract.highestValue) {
    contract.highest.item.assign(item);
    contract.highest.sequence = 1;
    contract.highestValue = value;
  }
  if (contract.lowest.sequence == 0 || value < contract.lowestValue) {
    contract.lowest.item.assign(item);
    contract.lowest.sequence = 1;
    contract.lowestValue = value;
  }
}

QuoteBacklog::Slot& QuoteBacklog::slotFor(Contract& contract, std::string_view item) {
  int key = keyOf(item);
  trackExtremes(contract, key, item);
  if (key >= 0) return contract.known[static_cast<std::size_t>(key)];
  for (Slot& slot : contract.other) {
    // An item with no known key reuses only a slot holding the same text, otherwise a free slot,
    // otherwise a new one.
    if (slot.sequence != 0 && slot.item == item) return slot;
  }
  for (Slot& slot : contract.other) {
    if (slot.sequence == 0) return slot;
  }
  return contract.other.emplace_back();
}

void QuoteBacklog::foldItem(std::string_view code, std::string_view item) {
  auto it = m_contracts.find(code);
  if (it == m_contracts.end()) {
    // Once kMaxContracts contracts are held, items for a new contract are dropped and counted as
    // shed.
    if (m_contracts.size() >= kMaxContracts) {
      ++m_shed;
      return;
    }
    it = m_contracts.emplace(std::string(code), Contract{}).first;
  }
  Slot& slot = slotFor(it->second, item);
  if (slot.sequence != 0) {
    ++m_shed;
    // Example: replacing "lP=10" with "lP=10.5" subtracts 5 bytes here and adds 7 below; the
    // wrapping stays counted once.
    m_bytes -= slot.item.size();
  } else {
    ++m_items;
    m_bytes += code.size() + 5;  // "[" code "][" item "]@"
  }
  slot.item.assign(item);
  // One running counter across all contracts orders the slots for take.
  slot.sequence = ++m_sequence;
  m_bytes += item.size();
}

std::string QuoteBacklog::take(std::string& stamp) {
  std::vector<std::tuple<std::uint64_t, const std::string*, Contract*, Slot*>> order;
  order.reserve(m_items);
  for (auto& [code, contract] : m_contracts) {
    for (Slot& slot : contract.known) {
      if (slot.sequence != 0) order.emplace_back(slot.sequence, &code, &contract, &slot);
    }
    for (Slot& slot : contract.other) {
      if (slot.sequence != 0) order.emplace_back(slot.sequence, &code, &contract, &slot);
    }
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  std::string text;
  // The extra quarter leaves room for the extremes, which m_bytes does not count.
  text.reserve(m_bytes + m_bytes / 4);
  auto append = [&text](const std::string& code, const std::string& item) {
    text += '[';
    text += code;
    text += "][";
    text += item;
    text += "]@";
  };
  for (auto& [sequence, code, contract, slot] : order) {
    if (slot == &contract->known[kLastKey]) {
      // The extremes were set after the last high and low item, and the
      // latest last price after them, so here they still raise and lower.
      for (Slot* extreme : {&contract->highest, &contract->lowest}) {
        // An extreme equal to the latest last price is skipped, since that item follows anyway.
        if (extreme->sequence != 0 && extreme->item != slot->item) append(*code, extreme->item);
      }
    }
    append(*code, slot->item);
    // Clearing the sequence frees the slot; the contract stays in the map.
    slot->sequence = 0;
  }
  // The extremes restart with the next fold, so they cover only the pushes folded between two
  // takes.
  for (auto& [code, contract] : m_contracts) contract.highest.sequence = contract.lowest.sequence = 0;
  stamp = m_stamp;
  m_items = 0;
  m_bytes = 0;
  return text;
}

}  // namespace velmora::gateway
