/*
 * Turns filled customer orders into copy jobs. dispatch finds the customer's binding and strategy,
 * claims the fill in the ledger, works out any cap note and hands the job to the first worker that
 * accepts it, starting a new worker otherwise. resume settles rows left by an earlier run and
 * restarts jobs for copies still open. m_pending holds the counts of jobs handed over whose ledger
 * rows are not written yet, so quick successive fills count against the caps. stopWorkers marks
 * the engine stopped, asks every worker to stop, waits through m_wait and counts the workers that
 * did not finish.
 */
#include "client/replenish/copy_engine.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "client/records/text_ops.h"
#include "client/replenish/copy_job.h"
#include "client/replenish/copy_rules.h"
#include "client/replenish/copy_worker.h"

namespace velmora::replenish {

namespace {

// Default wait: polls `done` every 2 ms on the steady clock, without pumping GUI messages. Because
// `done` is checked before the deadline, a condition met in time returns true.
bool plainWait(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

CopyEngine::CopyEngine(ICopyBroker& broker, CopyLedger& ledger, CopyTimings timings, WaitDispatching wait)
    : m_broker(broker), m_ledger(ledger), m_timings(timings), m_wait(wait ? std::move(wait) : plainWait) {}

CopyEngine::~CopyEngine() {
  // Stops the workers first so that no job keeps using the broker or ledger references through
  // this engine.
  stopWorkers();
}

void CopyEngine::dispatch(const store::UserOrderRow& filled, const std::vector<store::CustomerBinding>& bindings,
                          const std::vector<store::StrategyRow>& strategies) {
  if (m_stopped) return;
  const store::CustomerBinding* binding = nullptr;
  for (const auto& b : bindings) {
    // The first binding of the customer with a non-negative strategy id is used; bindings with a
    // negative id are skipped.
    if (b.userId == filled.clientName && gateway::wire::readInteger(b.strategyId) >= 0) {
      binding = &b;
      break;
    }
  }
  if (binding == nullptr) return;
  auto id = gateway::wire::readInteger(binding->strategyId);
  const store::StrategyRow* strategy = nullptr;
  for (const auto& s : strategies) {
    if (s.id == id) {
      strategy = &s;
      break;
    }
  }
  if (strategy == nullptr) return;
  // The one change to the dispatch rule: a fill in the ledger is done.
  CopyKey key{filled.clientName, filled.oid, filled.fnum};
  // The fill is claimed before the job is built, so a repeated dispatch of the same customer,
  // order id and filled quantity is dropped here.
  if (!m_ledger.claim(key)) return;

  auto job = std::make_shared<CopyJob>();
  job->order = filled;
  job->strategy = *strategy;
  job->guard = m_ledger.guardOf(strategy->id);
  job->shadow = isShadow(filled.clientName);
  // Worked out on the GUI thread before the job is handed over, so m_pending is only touched from
  // that thread.
  job->capNote = capNote(key, filled, *strategy, job->shadow);
  job->receivedSeconds = static_cast<long long>(std::time(nullptr));
  offer(std::move(job));
}

std::optional<std::string> CopyEngine::capNote(const CopyKey& key, const store::UserOrderRow& filled,
                                               const store::StrategyRow& strategy, bool shadow) {
  // A contract outside the strategy's boards is no copy at all.
  auto board = m_broker.boardOf(filled.cn);
  const auto& types = strategy.contractTypes;
  // An unknown board, or one outside the strategy's contract types, gives no note and adds nothing
  // to m_pending.
  if (!board || std::find(types.begin(), types.end(), *board) == types.end()) return std::nullopt;
  CopyCount next{filled.clientName, filled.cn,
                 gateway::wire::readInteger(copyQuantityText(strategy.multiple, filled.fnum))};
  auto today = countedCopies(m_ledger.rows(), localDay(wallClockMs()));
  // Drops pending entries whose rows are now in the ledger; countedCopies already counts those,
  // and keeping them would count them twice.
  std::erase_if(m_pending, [this](const auto& entry) { return m_ledger.find(entry.first).has_value(); });
  for (const auto& [pendingKey, count] : m_pending) today.push_back(count);
  auto refusal = capRefusal(m_caps, today, next, gateway::wire::readInteger(strategy.multiple));
  // Only copies that will be sent are pending: refused copies are not sent, and shadow copies
  // never count against caps.
  if (!refusal && !shadow) m_pending[key] = next;
  return refusal;
}

void CopyEngine::offer(std::shared_ptr<CopyJob> job) {
  std::lock_guard lock(m_lock);
  for (auto& w : m_workers) {
    // The pool only grows here, when every existing worker declines the job.
    if (w->offer(job)) return;
  }
  auto worker = std::make_shared<CopyWorker>([this](const CopyJob& j, const platform::StopEvent& stop) {
    runCopyJob(j, m_broker, m_ledger, stop, m_timings);
  });
  worker->start();
  worker->offer(std::move(job));
  m_workers.push_back(std::move(worker));
}

void CopyEngine::resume() {
  for (auto& r : m_ledger.rows()) {
    // A "planned" row whose note is "未发送" is not treated as unconfirmed; it falls through and is
    // resumed below.
    bool unconfirmed = (r.state == "planned" && r.note != "未发送") || (r.state == "replaced" && !r.sendConfirmed);
    if (unconfirmed) {
      // Killed between writing the row and learning whether the order went
      // out: sending again could copy the fill twice, so it is marked for the
      // operator instead; the drift monitor shows what is missing.
      r.state = "failed";
      r.note = "重启时无法确认是否已发送，请核对持仓偏差";
      r.updatedMs = wallClockMs();
      m_ledger.update(r);
      continue;
    }
    // Only non-limit copies are closed this way; limit copies in "sent" or "working" go on to
    // resume their watch.
    if ((r.state == "sent" || r.state == "working") && r.priceType != "L") {
      // Sent before the stop; its reports went to the earlier run.
      r.state = "done";
      r.note = "已发出，回报未核对";
      r.updatedMs = wallClockMs();
      m_ledger.update(r);
      continue;
    }
    // The planned rows that reach this point all carry the note "未发送", and the sent or working
    // rows are limit copies.
    bool carriesOn = r.state == "planned" || r.state == "sent" || r.state == "working";
    if (!carriesOn) continue;
    auto job = std::make_shared<CopyJob>();
    job->resume = r;
    offer(std::move(job));
  }
}

std::optional<std::string> CopyEngine::startRefusal() const {
  if (m_ledger.durable()) return std::nullopt;
  return "复制记录文件“" + m_ledger.filePath() +
         "”无法读取，不能开始运行：没有它就不知道哪些成交已经复制过。请用以前的密码打开它，或确认后新建复制记录。";
}

void CopyEngine::reloadLedger() {
  // Reload must come first so that resume works on the rows just read.
  m_ledger.reload();
  resume();
}

void CopyEngine::stopWorkers() {
  std::vector<std::shared_ptr<CopyWorker>> workers;
  {
    std::lock_guard lock(m_lock);
    m_stopped = true;
    // The workers are copied under the lock so the wait below runs without holding it. m_stopped
    // is set under the same lock that offer takes.
    workers = m_workers;
  }
  for (auto& w : workers) w->requestStop();
  // The wait's result is not used; each worker's finish() decides whether it counts as detached.
  m_wait(
      [&] {
        for (auto& w : workers) {
          if (!w->ended()) return false;
        }
        return true;
      },
      m_timings.stopWait);
  for (auto& w : workers) {
    // m_detached accumulates over every stop and is never reset.
    if (!w->finish()) ++m_detached;
  }
}

bool CopyEngine::setShadow(const std::string& customer, bool on) {
  return m_ledger.saveShadow(customer, on);
}

bool CopyEngine::isShadow(const std::string& customer) const {
  return m_ledger.shadowCustomers().contains(customer);
}

std::set<std::string> CopyEngine::shadowCustomers() const {
  return m_ledger.shadowCustomers();
}

int CopyEngine::placeMarket(const std::string& code, long long lots) {
  // Zero lots is refused with kRequestInvalid and nothing is sent.
  if (lots == 0) return gateway::kRequestInvalid;
  gateway::NewOrderRequest request{
      code, "", std::to_string(lots > 0 ? lots : -lots), lots > 0 ? "B" : "S", "M", gateway::makeClientReference(), 1};
  return m_broker.placeOrder(request);
}

std::size_t CopyEngine::workerCount() const {
  std::lock_guard lock(m_lock);
  return m_workers.size();
}

std::size_t CopyEngine::idleWorkerCount() const {
  std::lock_guard lock(m_lock);
  std::size_t idle = 0;
  for (const auto& w : m_workers) idle += w->idle() ? 1 : 0;
  return idle;
}

}  // namespace velmora::replenish
