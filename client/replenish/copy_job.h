#pragma once

#include <optional>
#include <string>

#include "client/replenish/copy_broker.h"
#include "client/replenish/copy_ledger.h"
#include "client/store/db_records.h"
#include "platform/stop_event.h"

namespace velmora::replenish {

struct CopyTimings;

// One filled customer order and the bound strategy, copied for the worker.
struct CopyJob {
  store::UserOrderRow order;
  store::StrategyRow strategy;
  std::optional<store::CopyGuardRow> guard;
  bool shadow = false;
  // The day's cap this copy breaks (the ledger note); decided at dispatch,
  // where the copies are counted in order.
  std::optional<std::string> capNote;
  long long receivedSeconds = 0;  // wall clock when the engine got it
  // Set for a row of an earlier run: the job carries on from its state.
  std::optional<store::CopyRecord> resume;
};

// The planned copy of a fill, or the reason there is none. `silent` when
// the strategy does not cover the contract's board: not a copy at all.
struct CopyPlan {
  store::CopyRecord record;  // state "planned", "failed", "guarded" or "shadow"
  bool silent = false;
};
CopyPlan planCopy(const CopyJob& job, const ICopyBroker& broker, long long nowMs);

// Runs a job on a worker's thread until it ends or `stop` is set.
void runCopyJob(const CopyJob& job, ICopyBroker& broker, CopyLedger& ledger, const platform::StopEvent& stop,
                const CopyTimings& timings);

// The wire text of a new order, for the ledger and the JSON lines.
std::string orderText(const gateway::NewOrderRequest& request);

long long wallClockMs();

}  // namespace velmora::replenish
