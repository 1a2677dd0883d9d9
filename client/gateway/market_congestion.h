#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "client/gateway/network.h"

namespace velmora::gateway {

// The status text while any market connection is congested.
inline constexpr const char* kCongestionText = "行情拥堵";

// Payload of MarketCongestion: one market connection's reader is behind and
// its pushes are being folded (see CNetwork's backlog bound).
struct MarketCongestion {
  int connectionId = 0;  // as the quotes of that connection carry it
  bool congested = false;
  std::uint64_t shedItems = 0;  // push items folded away on it so far
};

// When a market reader reports: as congestion begins and ends, and while it
// lasts with the count at most once a second. Congestion lasts until a
// second has passed without a fold. Used by that reader thread only.
class CongestionReport {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLinger{1};

  explicit CongestionReport(int connectionId) : m_connectionId(connectionId) {}

  std::optional<MarketCongestion> update(const CNetwork& network, Clock::time_point now = Clock::now());

 private:
  int m_connectionId;
  bool m_congested = false;
  std::uint64_t m_reportedShed = 0;
  Clock::time_point m_reportedAt{};
};

}  // namespace velmora::gateway
