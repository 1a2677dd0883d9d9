#include "client/gateway/quote_backlog.h"

#include <algorithm>
#include <tuple>

namespace velmora::gateway {

namespace {

// The market decoder's keys, in the order it tests them.
constexpr std::array<std::string_view, 12> kKeys = {
    "lP=",        "bS=",       "bP=",        "aS=",         "aP=",        "volume=",
    "highPrice=", "lowPrice=", "openPrice=", "closePrice=", "startTime=", "stopTime="};

// Index of the first key the item contains, or -1. Every key ends in "=",
// so an item with a single "=" can only hold the key that ends there.
int keyOf(std::string_view item) {
  std::size_t eq = item.find('=');
  if (eq == std::string_view::npos) return -1;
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
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  item = piece.substr(open + 1, close - open - 1);
  pos = close + 1;
  return true;
}

}  // namespace

bool QuoteBacklog::foldable(std::string_view text) {
  return text.find("status:") == std::string_view::npos && text.find("contractlist") == std::string_view::npos;
}

void QuoteBacklog::fold(std::string_view stamp, std::string_view text) {
  m_stamp.assign(stamp);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('@', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(pos, end - pos);
    std::size_t at = 0;
    std::string_view code;
    std::string_view item;
    if (nextItem(piece, at, code) && nextItem(piece, at, item)) foldItem(code, item);
    pos = end + 1;
  }
}

QuoteBacklog::Slot& QuoteBacklog::slotFor(Contract& contract, std::string_view item) {
  int key = keyOf(item);
  if (key >= 0) return contract.known[static_cast<std::size_t>(key)];
  for (Slot& slot : contract.other) {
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
    if (m_contracts.size() >= kMaxContracts) {
      ++m_shed;
      return;
    }
    it = m_contracts.emplace(std::string(code), Contract{}).first;
  }
  Slot& slot = slotFor(it->second, item);
  if (slot.sequence != 0) {
    ++m_shed;
    m_bytes -= slot.item.size();
  } else {
    ++m_items;
    m_bytes += code.size() + 5;  // "[" code "][" item "]@"
  }
  slot.item.assign(item);
  slot.sequence = ++m_sequence;
  m_bytes += item.size();
}

std::string QuoteBacklog::take(std::string& stamp) {
  std::vector<std::tuple<std::uint64_t, const std::string*, Slot*>> order;
  order.reserve(m_items);
  for (auto& [code, contract] : m_contracts) {
    for (Slot& slot : contract.known) {
      if (slot.sequence != 0) order.emplace_back(slot.sequence, &code, &slot);
    }
    for (Slot& slot : contract.other) {
      if (slot.sequence != 0) order.emplace_back(slot.sequence, &code, &slot);
    }
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  std::string text;
  text.reserve(m_bytes);
  for (auto& [sequence, code, slot] : order) {
    text += '[';
    text += *code;
    text += "][";
    text += slot->item;
    text += "]@";
    slot->sequence = 0;
  }
  stamp = m_stamp;
  m_items = 0;
  m_bytes = 0;
  return text;
}

}  // namespace velmora::gateway
