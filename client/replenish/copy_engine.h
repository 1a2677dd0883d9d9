#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "client/replenish/copy_broker.h"
#include "client/replenish/copy_caps.h"
#include "client/replenish/copy_dispatch.h"
#include "client/replenish/copy_ledger.h"

namespace velmora::replenish {

struct CopyJob;
class CopyWorker;

struct CopyTimings {
  std::chrono::milliseconds watch{100};      // limit watch and cancel confirmation polls
  std::chrono::milliseconds retry{500};      // between refused place-order attempts
  std::chrono::milliseconds stopWait{2000};  // for a worker to end before it is detached
  std::chrono::milliseconds confirm{5000};   // for the first report of a market copy
};

// The copy engine: a pool of workers, one job per completely filled
// customer order. Every copy is written to the ledger and committed before
// it is sent; a fill already in the ledger is never copied again.
//
// dispatch(), resume(), stopWorkers() and the settings run on the GUI
// thread; jobs run on the workers' threads. An idle worker sleeps on a
// condition variable (no polling); every wait inside a job is a wait on the
// worker's stop event, so one stop ends both.
class CopyEngine final : public ICopyDispatch {
 public:
  // Waits (up to the timeout) until `done` is true, keeping the GUI thread's
  // messages flowing so that a worker blocked in a send can finish.
  using WaitDispatching = std::function<bool(const std::function<bool()>& done, std::chrono::milliseconds timeout)>;

  CopyEngine(ICopyBroker& broker, CopyLedger& ledger, CopyTimings timings = {}, WaitDispatching wait = {});
  ~CopyEngine() override;
  CopyEngine(const CopyEngine&) = delete;
  CopyEngine& operator=(const CopyEngine&) = delete;

  void dispatch(const store::UserOrderRow& filled, const std::vector<store::CustomerBinding>& bindings,
                const std::vector<store::StrategyRow>& strategies) override;
  void stopWorkers() override;
  // The caps copies keep from the next dispatch on. GUI thread.
  void setCaps(const CopyCaps& caps) { m_caps = caps; }
  const CopyCaps& caps() const { return m_caps; }
  // While the ledger cannot be written (its file locked or not open).
  std::optional<std::string> startRefusal() const override;

  // After a start: rows left "planned" are settled and the watches of limit
  // copies still working start again (see the notes in copy_engine.cpp).
  void resume();
  // After the ledger's file was unlocked or renewed: its rows read again,
  // then resume().
  void reloadLedger();

  // Shadow mode for a customer's binding: copies are worked out and
  // recorded ("shadow") but not sent. Kept in the ledger's file; false
  // when it could not be stored.
  bool setShadow(const std::string& customer, bool on);
  bool isShadow(const std::string& customer) const;
  std::set<std::string> shadowCustomers() const;

  // Places `lots` (signed: positive buys) of `code` at market through the
  // proxy trade route with the copy flag, for the drift monitor's 补齐.
  // Blocks until sent or refused; 0 sent. GUI thread or any.
  int placeMarket(const std::string& code, long long lots);

  std::size_t workerCount() const;
  std::size_t idleWorkerCount() const;
  // Workers that did not end in time at the last stop and were left running.
  std::size_t detachedWorkers() const { return m_detached.load(); }

 private:
  void offer(std::shared_ptr<CopyJob> job);
  // The cap a copy of this fill would break, counting today's ledger rows
  // and the jobs handed over whose rows are not written yet.
  std::optional<std::string> capNote(const CopyKey& key, const store::UserOrderRow& filled,
                                     const store::StrategyRow& strategy, bool shadow);

  ICopyBroker& m_broker;
  CopyLedger& m_ledger;
  CopyTimings m_timings;
  WaitDispatching m_wait;
  mutable std::mutex m_lock;
  std::vector<std::shared_ptr<CopyWorker>> m_workers;
  std::atomic<std::size_t> m_detached{0};
  bool m_stopped = false;
  CopyCaps m_caps;
  std::map<CopyKey, CopyCount> m_pending;  // GUI thread
};

}  // namespace velmora::replenish
