#include "client/market/packed_quote.h"

#include <array>
#include <cstring>

namespace velmora::market {

namespace {

constexpr std::array<std::string Quote::*, 18> kNamed{
    &Quote::stamp,     &Quote::code,      &Quote::name,   &Quote::last,          &Quote::bidVolume, &Quote::bidPrice,
    &Quote::askVolume, &Quote::askPrice,  &Quote::volume, &Quote::currentHand,   &Quote::high,      &Quote::low,
    &Quote::open,      &Quote::prevClose, &Quote::change, &Quote::changePercent, &Quote::startTime, &Quote::stopTime};
static_assert(kNamed.size() + std::tuple_size_v<decltype(Quote::levels)> == PackedQuote::kTexts);

constexpr std::size_t kHeader = PackedQuote::kTexts * sizeof(std::uint32_t);

const std::string& textOf(const Quote& q, std::size_t i) {
  return i < kNamed.size() ? q.*kNamed[i] : q.levels[i - kNamed.size()];
}

std::string& textOf(Quote& q, std::size_t i) {
  return i < kNamed.size() ? q.*kNamed[i] : q.levels[i - kNamed.size()];
}

}  // namespace

void PackedQuote::assign(const Quote& q) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < kTexts; ++i) total += textOf(q, i).size();
  m_block.resize(kHeader + total);
  char* header = m_block.data();
  char* texts = header + kHeader;
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < kTexts; ++i) {
    const std::string& text = textOf(q, i);
    std::memcpy(texts + end, text.data(), text.size());
    end += static_cast<std::uint32_t>(text.size());
    std::memcpy(header + i * sizeof end, &end, sizeof end);
  }
  m_pending = q.pending;
  m_changeFlags = q.changeFlags;
}

Quote PackedQuote::unpack() const {
  Quote q;
  q.pending = m_pending;
  q.changeFlags = m_changeFlags;
  if (m_block.empty()) return q;
  const char* texts = m_block.data() + kHeader;
  std::uint32_t begin = 0;
  for (std::size_t i = 0; i < kTexts; ++i) {
    std::uint32_t end = 0;
    std::memcpy(&end, m_block.data() + i * sizeof end, sizeof end);
    textOf(q, i).assign(texts + begin, end - begin);
    begin = end;
  }
  return q;
}

}  // namespace velmora::market
