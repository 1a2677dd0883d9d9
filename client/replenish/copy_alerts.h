#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "client/replenish/copy_drift.h"
#include "client/store/copy_records.h"

// What the operator must not miss while copies run for many customers: a
// copy that failed or was guarded, and a drift that stays for too long.
namespace velmora::replenish {

// [copy] DriftAlertSeconds: how long a drift may stay before it is an alert.
inline constexpr std::chrono::seconds kDefaultDriftAlertAfter{60};

struct CopyAlert {
  std::string kind;  // "copy" or "drift"
  std::string customer;
  std::string code;
  std::string state;         // the copy's state ("failed", "guarded"); empty for a drift
  long long difference = 0;  // a drift's lots
  std::string text;          // the notice for the operator

  bool operator==(const CopyAlert&) const = default;
};

// Seconds of [copy] DriftAlertSeconds in the Config.ini at `path` (0 turns the drift alert off).
std::chrono::seconds driftAlertAfter(const std::string& configPath);

// Turns ledger changes and drift figures into alerts, each once. Not
// thread-safe: the owner calls it from one thread.
class CopyAlerts {
 public:
  explicit CopyAlerts(std::chrono::seconds driftAfter = kDefaultDriftAlertAfter) : m_driftAfter(driftAfter) {}

  // A changed ledger row: an alert the first time a copy is failed or guarded.
  std::optional<CopyAlert> onCopy(const store::CopyRecord& record);
  // The drift rows now: an alert for each customer and contract whose
  // difference has not been 0 for longer than the limit; again only after
  // it was back at 0.
  std::vector<CopyAlert> onDrift(const std::vector<DriftRow>& rows, std::chrono::steady_clock::time_point now);

 private:
  using CopyKey = std::tuple<std::string, std::string, std::string, std::string>;
  std::chrono::seconds m_driftAfter;
  std::set<CopyKey> m_copiesTold;
  struct Drifting {
    std::chrono::steady_clock::time_point since;
    bool told = false;
  };
  std::map<std::pair<std::string, std::string>, Drifting> m_drifting;
};

}  // namespace velmora::replenish
