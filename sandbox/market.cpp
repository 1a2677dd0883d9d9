/*
 * Keeps one quote per catalogue contract in a map, all driven by one seeded generator. The
 * constructor starts each quote flat at the contract's start price. step() moves every last price,
 * high, low and volume, and refill() then rebuilds the bid, ask and depth sizes around the new
 * last. take() consumes level 0 between steps, while setLast() and restore() overwrite prices and
 * refill in the same way.
 */
#include "sandbox/market.h"

#include <algorithm>

namespace velmora::sandbox {

namespace {

// Prices never walk below this many ticks.
constexpr std::int64_t kFloorTicks = 10;

}  // namespace

Market::Market(std::uint64_t seed) : m_random(seed) {
  // Draws happen in catalogue order, so a given seed repeats the same sizes only while that order
  // stays unchanged.
  for (const auto& c : contracts()) {
    QuoteState q;
    q.last = c.startTicks;
    q.open = c.startTicks;
    q.high = c.startTicks;
    q.low = c.startTicks;
    q.prevClose = c.startTicks;
    refill(c, q);
    m_quotes.emplace(c.code, q);
  }
}

const QuoteState* Market::quote(const std::string& code) const {
  auto it = m_quotes.find(code);
  return it == m_quotes.end() ? nullptr : &it->second;
}

std::int64_t Market::randomSize(const ContractSpec& contract) {
  // Sizes are whole trading units: sizeMin 100, sizeMax 1000 and unitStep 100 draw 1 to 10 units,
  // which gives 100 to 1000.
  std::uniform_int_distribution<std::int64_t> size(contract.sizeMin / contract.unitStep,
                                                   contract.sizeMax / contract.unitStep);
  return size(m_random) * contract.unitStep;
}

void Market::refill(const ContractSpec& contract, QuoteState& q) {
  // The spread is one tick on each side of last, and the bid is kept at 1 or more.
  q.bid = std::max<std::int64_t>(1, q.last - 1);
  q.ask = q.last + 1;
  for (int i = 0; i < kDepthLevels; ++i) {
    q.bidLevels[static_cast<std::size_t>(i)] = randomSize(contract);
    q.askLevels[static_cast<std::size_t>(i)] = randomSize(contract);
  }
  q.bidSize = q.bidLevels[0];
  q.askSize = q.askLevels[0];
}

void Market::step() {
  for (const auto& c : contracts()) {
    QuoteState& q = m_quotes[c.code];
    std::uniform_int_distribution<std::int64_t> move(-c.stepTicks, c.stepTicks);
    q.last = std::max(kFloorTicks, q.last + move(m_random));
    q.high = std::max(q.high, q.last);
    q.low = std::min(q.low, q.last);
    // Each step trades up to a quarter of sizeMax, counted in units.
    std::uniform_int_distribution<std::int64_t> traded(0, c.sizeMax / c.unitStep / 4);
    q.volume += traded(m_random) * c.unitStep;
    refill(c, q);
  }
}

bool Market::setLast(const std::string& code, std::int64_t ticks) {
  const ContractSpec* c = findContract(code);
  if (c == nullptr || ticks < 1) return false;
  QuoteState& q = m_quotes[code];
  q.last = ticks;
  q.high = std::max(q.high, ticks);
  q.low = std::min(q.low, ticks);
  refill(*c, q);
  return true;
}

std::int64_t Market::take(const std::string& code, bool buying, std::int64_t wanted) {
  auto it = m_quotes.find(code);
  if (it == m_quotes.end() || wanted <= 0) return 0;
  QuoteState& q = it->second;
  std::int64_t& size = buying ? q.askSize : q.bidSize;
  std::int64_t got = std::min(size, wanted);
  // Only level 0 shrinks here; the next step() or setLast() refills it.
  size -= got;
  (buying ? q.askLevels : q.bidLevels)[0] = size;
  q.volume += got;
  return got;
}

void Market::restore(const std::string& code, const QuoteState& saved) {
  const ContractSpec* c = findContract(code);
  if (c == nullptr || saved.last < 1) return;
  QuoteState& q = m_quotes[code];
  q.last = saved.last;
  // Fields that are zero or below fall back to the last price, and volume is never below zero.
  q.open = saved.open > 0 ? saved.open : saved.last;
  q.high = std::max(saved.high, saved.last);
  q.low = saved.low > 0 ? std::min(saved.low, saved.last) : saved.last;
  q.prevClose = saved.prevClose > 0 ? saved.prevClose : saved.last;
  q.volume = std::max<std::int64_t>(0, saved.volume);
  refill(*c, q);
}

}  // namespace velmora::sandbox
