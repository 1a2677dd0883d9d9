#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sandbox/contracts.h"

// The simulated market: one quote per catalogue contract, moved by a seeded
// random walk. Prices are whole ticks. The quantities at the best bid and ask
// are the liquidity the matching engine may take until the next step, so a
// large order fills over several steps. Not thread-safe: the sandbox's I/O
// thread owns it.
namespace velmora::sandbox {

constexpr int kDepthLevels = 5;

struct QuoteState {
  std::int64_t last = 0;
  std::int64_t bid = 0;
  std::int64_t ask = 0;
  std::int64_t bidSize = 0;
  std::int64_t askSize = 0;
  std::int64_t volume = 0;
  std::int64_t open = 0;
  std::int64_t high = 0;
  std::int64_t low = 0;
  std::int64_t prevClose = 0;
  // Quantities of the five levels each side; level 0 mirrors bidSize/askSize.
  std::array<std::int64_t, kDepthLevels> bidLevels{};
  std::array<std::int64_t, kDepthLevels> askLevels{};
};

class Market {
 public:
  explicit Market(std::uint64_t seed);

  // Every catalogue code has a quote; nullptr for any other code.
  const QuoteState* quote(const std::string& code) const;

  // One random-walk step of every contract: new last, bid, ask and sizes.
  void step();

  // Moves the last price to `ticks` (at least one tick) and refills the sizes.
  bool setLast(const std::string& code, std::int64_t ticks);

  // Takes up to `wanted` from the best ask (buying) or bid (selling); returns
  // what was available. Traded quantities add to the volume.
  std::int64_t take(const std::string& code, bool buying, std::int64_t wanted);

  std::mt19937_64& random() { return m_random; }

  // Persisted prices: last, open, high, low, previous close and volume.
  const std::map<std::string, QuoteState>& quotes() const { return m_quotes; }
  void restore(const std::string& code, const QuoteState& saved);

 private:
  void refill(const ContractSpec& contract, QuoteState& q);
  std::int64_t randomSize(const ContractSpec& contract);

  std::mt19937_64 m_random;
  std::map<std::string, QuoteState> m_quotes;
};

}  // namespace velmora::sandbox
