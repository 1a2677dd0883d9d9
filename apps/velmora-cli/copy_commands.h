#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/replenish/copy_drift.h"
#include "client/replenish/copy_engine.h"
#include "client/replenish/copy_ledger.h"

namespace velmora::cli {

// What the copy commands act on; null while the account has no engine.
struct CopyCommandTarget {
  replenish::CopyEngine* engine = nullptr;
  replenish::CopyLedger* ledger = nullptr;
  // The proxy account's positions, signed, by contract code. GUI thread.
  std::function<std::map<std::string, long long>()> positions;
};

// The copy engine's commands of the headless client:
//   shadow CUSTOMER on|off       shadow mode for the customer's binding
//   guard ID SLIPPAGE AGE        guards of strategy ID: maximum slippage in
//                                ticks, maximum fill age in seconds (0 = off)
//   guards                       {"guards":[...]}
//   copies                       every ledger row as a copy line
//   drift                        every drift row as a drift line
//   resync CUSTOMER CODE         the drift monitor's 补齐, without confirmation
//   copy-pool                    the worker pool: workers, idle, detached
// Nothing when the line is not one of them; otherwise the answer (lines).
// GUI thread.
std::optional<std::string> runCopyCommand(const std::vector<std::string>& words, CopyCommandTarget& target);

// {"copy":{"customer":...,"customerOid":...,"fnum":...,"strategy":N,"state":...,
// "cid":...,"oid":...,"order":...}} with "note" when there is one.
std::string copyJson(const store::CopyRecord& record);
// {"drift":{"customer":...,"code":...,"expected":N,"actual":N,"difference":N}}
std::string driftJson(const replenish::DriftRow& row);

}  // namespace velmora::cli
