/*
 * Compares the position the ledger's copies should have built with what the proxy account holds.
 * positionsByCode nets the account's positions into signed lots per code. computeDrift sums the
 * counted ledger rows per customer and code, and also per code. Each row's difference is taken
 * from the code total, not from that customer's own share. DriftTracker then keeps only the rows
 * that changed since its last call.
 */
#include "client/replenish/copy_drift.h"

#include <algorithm>

#include "client/records/text_ops.h"

namespace velmora::replenish {

namespace wire = gateway::wire;

bool countsTowardsPosition(const store::CopyRecord& r) {
  static const char* const kCounted[] = {"planned", "sent", "working", "done", "replaced"};
  if (std::find(std::begin(kCounted), std::end(kCounted), r.state) != std::end(kCounted)) return true;
  // A failed copy that had its order worked out was meant to go out.
  return r.state == "failed" && !r.order.empty();
}

std::map<std::string, long long> positionsByCode(const std::vector<desk::PositionRow>& positions) {
  std::map<std::string, long long> out;
  for (const auto& p : positions) {
    long long lots = wire::readInteger(p.quantity);
    // Direction "1" counts as short; any other direction counts as long. Several rows of one code
    // net into one figure.
    out[p.code] += p.direction == "1" ? -lots : lots;
  }
  return out;
}

std::vector<DriftRow> computeDrift(const std::vector<store::CopyRecord>& ledger,
                                   const std::map<std::string, long long>& actualByCode) {
  std::vector<DriftRow> rows;
  std::map<std::string, long long> expectedByCode;
  // Searches the rows linearly so they keep their order of first appearance in the ledger.
  auto rowFor = [&](const std::string& customer, const std::string& code) -> DriftRow& {
    for (auto& r : rows) {
      if (r.customer == customer && r.code == code) return r;
    }
    rows.push_back({customer, code});
    return rows.back();
  };
  for (const auto& r : ledger) {
    if (r.code.empty() || !countsTowardsPosition(r)) continue;
    long long lots = wire::readInteger(r.quantity);
    // Only side "S" is negative; any other side counts as a buy.
    if (r.side == "S") lots = -lots;
    rowFor(r.customer, r.code).expected += lots;
    expectedByCode[r.code] += lots;
  }
  for (auto& r : rows) {
    auto held = actualByCode.find(r.code);
    r.actual = held == actualByCode.end() ? 0 : held->second;
    // Example: customers A +3 and B +2 in one code, account holding 4 gives difference 1 on both
    // rows.
    r.difference = expectedByCode[r.code] - r.actual;
  }
  return rows;
}

std::vector<DriftRow> DriftTracker::changed(const std::vector<DriftRow>& now) {
  std::vector<DriftRow> out;
  for (const auto& r : now) {
    auto key = std::make_pair(r.customer, r.code);
    auto it = m_last.find(key);
    // Compares all fields via the defaulted ==. A pair missing from `now` keeps its old entry, so
    // if it comes back with the same figures it is not reported.
    if (it != m_last.end() && it->second == r) continue;
    m_last[key] = r;
    out.push_back(r);
  }
  return out;
}

}  // namespace velmora::replenish
