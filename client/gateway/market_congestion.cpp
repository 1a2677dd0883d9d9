/*
 * Decides, on each call from one market reader, whether to report a start or end of congestion or
 * a fresh shed count, and remembers what it last reported.
 */
#include "client/gateway/market_congestion.h"

namespace velmora::gateway {

std::optional<MarketCongestion> CongestionReport::update(const CNetwork& network, Clock::time_point now) {
  std::int64_t lastFold = network.lastFoldAt();
  // Rebuilds the fold's time point from the count CNetwork stored; a count of 0 means no fold has
  // happened.
  bool congested = lastFold != 0 && now - Clock::time_point(Clock::duration(lastFold)) < kLinger;
  std::uint64_t shed = network.shedItems();
  bool changed = congested != m_congested;
  bool due = congested && shed != m_reportedShed && now - m_reportedAt >= kLinger;
  if (!changed && !due) return std::nullopt;
  m_congested = congested;
  m_reportedShed = shed;
  m_reportedAt = now;
  return MarketCongestion{m_connectionId, congested, shed};
}

}  // namespace velmora::gateway
