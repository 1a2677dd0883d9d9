#include "client/replenish/copy_job.h"

#include <chrono>
#include <optional>

#include "client/records/text_ops.h"
#include "client/replenish/copy_engine.h"
#include "client/replenish/copy_rules.h"

namespace velmora::replenish {

namespace wire = gateway::wire;
using store::CopyRecord;

namespace {

constexpr int kCancelPolls = 6;
constexpr auto kStateRequestPause = std::chrono::seconds(5);
constexpr const char* kNotSent = "未发送";
constexpr const char* kNoReport = "已发出但未收到委托回报，请核对持仓偏差";

bool isCancelled(const std::string& status) {
  return status == "已作废" || status == "已取消";
}

gateway::NewOrderRequest requestOf(const CopyRecord& r) {
  return {r.code, r.price, r.quantity, r.side, r.priceType, r.cid, 1};
}

// Every change of a row is committed before the job goes on; a row that
// cannot be written stops the job before anything is sent.
class JobRun {
 public:
  JobRun(ICopyBroker& broker, CopyLedger& ledger, const platform::StopEvent& stop, const CopyTimings& timings)
      : m_broker(broker), m_ledger(ledger), m_stop(stop), m_timings(timings) {}

  void start(const CopyJob& job);
  void carryOn(CopyRecord record);

 private:
  bool change(CopyRecord& r, const std::string& state, const std::string& note = {});
  // Sends until accepted; false when stopped first.
  bool sendUntilAccepted(const gateway::NewOrderRequest& request);
  void sendPlanned(CopyRecord r);
  // A resumed watch may start before the contracts are loaded: it waits for
  // its contract instead of ending.
  void watchLimit(CopyRecord r, bool resumed = false);
  // A resumed job that cannot find its order's state asks for the day's
  // orders, at most every kStateRequestPause.
  void askForStates();
  std::chrono::steady_clock::time_point m_lastStateRequest{};
  bool m_resumed = false;
  // Waits for the market copy's reports: done when filled.
  void confirmMarket(CopyRecord r);
  void replaceAtMarket(CopyRecord r);
  void sendReplacement(CopyRecord r, const gateway::NewOrderRequest& market);

  ICopyBroker& m_broker;
  CopyLedger& m_ledger;
  const platform::StopEvent& m_stop;
  const CopyTimings& m_timings;
};

bool JobRun::change(CopyRecord& r, const std::string& state, const std::string& note) {
  r.state = state;
  r.note = note;
  r.updatedMs = wallClockMs();
  return m_ledger.update(r);
}

bool JobRun::sendUntilAccepted(const gateway::NewOrderRequest& request) {
  while (m_broker.placeOrder(request) != 0) {
    if (m_stop.waitFor(m_timings.retry)) return false;
  }
  return true;
}

void JobRun::start(const CopyJob& job) {
  CopyPlan plan = planCopy(job, m_broker, wallClockMs());
  if (plan.silent) {
    m_ledger.release(keyOf(plan.record));
    return;
  }
  CopyRecord r = plan.record;
  if (!m_ledger.insert(r)) {
    // Not written down: not sent.
    if (r.state == "planned") change(r, "failed", "复制记录无法写入，未发送");
    return;
  }
  if (r.state == "planned") sendPlanned(std::move(r));
}

void JobRun::carryOn(CopyRecord r) {
  if (r.state == "planned") {
    sendPlanned(std::move(r));
  } else if (r.state == "sent" || r.state == "working") {
    watchLimit(std::move(r), true);
  }
}

void JobRun::sendPlanned(CopyRecord r) {
  // A planned row with the note "未发送" is known not to have gone out (the
  // last attempt was refused), so a later start may send it; without the
  // note an attempt may have been under way.
  const auto request = requestOf(r);
  bool first = true;
  for (;;) {
    if (!first && !change(r, "planned")) return;
    first = false;
    if (m_broker.placeOrder(request) == 0) break;
    if (!change(r, "planned", kNotSent)) return;
    if (m_stop.waitFor(m_timings.retry)) return;
  }
  r.sendConfirmed = true;
  if (!change(r, "sent")) return;
  if (r.priceType != "L") {
    confirmMarket(std::move(r));
    return;
  }
  watchLimit(std::move(r));
}

void JobRun::confirmMarket(CopyRecord r) {
  // A request written just as the connection dropped never reaches the
  // server and no report comes back: such a copy is marked, not assumed done.
  auto deadline = std::chrono::steady_clock::now() + m_timings.confirm;
  for (;;) {
    auto state = r.oid.empty() ? m_broker.stateByRef(r.cid) : m_broker.stateById(r.oid);
    if (state) {
      if (r.oid.empty() && !state->orderNumber.empty()) r.oid = state->orderNumber;
      if (state->stateLabel == "已成交") {
        change(r, "done");
        return;
      }
      if (isCancelled(state->stateLabel)) {
        change(r, "failed", "委托" + state->stateLabel);
        return;
      }
    } else if (std::chrono::steady_clock::now() >= deadline) {
      change(r, "failed", kNoReport);
      return;
    }
    if (m_stop.waitFor(m_timings.watch)) return;
  }
}

void JobRun::askForStates() {
  auto now = std::chrono::steady_clock::now();
  if (!m_resumed || now - m_lastStateRequest < kStateRequestPause) return;
  m_lastStateRequest = now;
  m_broker.requestOrderStates();
}

void JobRun::watchLimit(CopyRecord r, bool resumed) {
  m_resumed = resumed;
  // No report at all (the connection dropped under the request, or a
  // restart lost it): marked for the operator instead of watched forever.
  auto deadline = std::chrono::steady_clock::now() + m_timings.confirm;
  if (m_stop.waitFor(m_timings.watch)) return;
  for (;;) {
    // Read each time: the contract's market may be learnt after a restart.
    const std::string tick(m_broker.rulesOf(r.code).tick);
    double threshold = watchThreshold(wire::readNumber(r.price), r.points, tick, r.side);
    auto last = m_broker.lastPrice(r.code);
    if (!last && !resumed) return;
    auto state = r.oid.empty() ? m_broker.stateByRef(r.cid) : m_broker.stateById(r.oid);
    if (state) {
      if (r.oid.empty() && !state->orderNumber.empty()) {
        r.oid = state->orderNumber;
        if (!change(r, "working")) return;
      }
      if (state->stateLabel == "已成交") {
        change(r, "done");
        return;
      }
      if (isCancelled(state->stateLabel)) {
        change(r, "failed", "委托" + state->stateLabel);
        return;
      }
      if (last && thresholdCrossed(*last, threshold, tick, r.side) && !r.oid.empty()) {
        replaceAtMarket(std::move(r));
        return;
      }
    } else if (r.oid.empty() && std::chrono::steady_clock::now() >= deadline) {
      change(r, "failed", kNoReport);
      return;
    } else if (resumed && !r.oid.empty()) {
      askForStates();
      // After a restart no report may come until the order changes; its
      // number is enough to cancel it.
      if (last && thresholdCrossed(*last, threshold, tick, r.side)) {
        replaceAtMarket(std::move(r));
        return;
      }
    }
    if (m_stop.waitFor(m_timings.watch)) return;
  }
}

void JobRun::replaceAtMarket(CopyRecord r) {
  std::optional<market::OrderStateEntry> seen;
  for (;;) {
    m_broker.cancelOrder(r.oid);
    for (int poll = 0; poll < kCancelPolls; ++poll) {
      if (m_stop.waitFor(m_timings.watch)) return;
      auto state = m_broker.stateById(r.oid);
      if (!state) {
        askForStates();
        continue;
      }
      seen = state;
      // Filled before the cancel arrived: the copy is complete.
      if (state->stateLabel == "已成交") {
        change(r, "done");
        return;
      }
      if (isCancelled(state->stateLabel)) break;
    }
    if (seen && isCancelled(seen->stateLabel)) break;
  }
  // A state learnt from a report alone has no order lots: the row has them.
  std::string unfilled = unfilledLotsText(seen->value2.empty() ? r.quantity : seen->value2, seen->value1);
  if (wire::readInteger(unfilled) <= 0) {
    change(r, "done");
    return;
  }
  // The row keeps the whole copy's lots (the drift monitor adds them up);
  // the replacement's reference and text take the place of the limit's.
  gateway::NewOrderRequest market{r.code, r.price, unfilled, r.side, "M", gateway::makeClientReference(), 1};
  r.note = "撤单后市价补 " + unfilled + " 手（原委托 " + r.oid + "）";
  r.cid = market.clientReference;
  r.oid.clear();
  r.sendConfirmed = false;
  r.order = orderText(market);
  r.state = "replaced";
  r.updatedMs = wallClockMs();
  if (!m_ledger.update(r)) return;
  sendReplacement(std::move(r), market);
}

void JobRun::sendReplacement(CopyRecord r, const gateway::NewOrderRequest& market) {
  if (!sendUntilAccepted(market)) return;
  r.sendConfirmed = true;
  r.updatedMs = wallClockMs();
  m_ledger.update(r);
}

}  // namespace

long long wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string orderText(const gateway::NewOrderRequest& request) {
  return gateway::buildNewOrder(request).value_or("neworder@" + request.code + "|" + request.price + "|" +
                                                  request.quantity + "|" + request.side + "|" + request.priceType +
                                                  "|" + request.clientReference + "|");
}

CopyPlan planCopy(const CopyJob& job, const ICopyBroker& broker, long long nowMs) {
  const auto& o = job.order;
  const auto& s = job.strategy;
  CopyPlan plan;
  CopyRecord& r = plan.record;
  r.customer = o.clientName;
  r.customerOid = o.oid;
  r.fnum = o.fnum;
  r.strategy = s.id;
  r.code = o.cn;
  r.points = s.points;
  r.createdMs = r.updatedMs = nowMs;
  auto fail = [&](std::string why) {
    r.state = "failed";
    r.note = std::move(why);
    return plan;
  };

  auto board = broker.boardOf(o.cn);
  if (!board) return fail("合约不在合约表中");
  if (std::find(s.contractTypes.begin(), s.contractTypes.end(), *board) == s.contractTypes.end()) {
    plan.silent = true;
    return plan;
  }
  auto rules = broker.rulesOf(o.cn);
  auto price = copyPriceText(o.ps, o.fnum, rules.precision, rules.tick);
  if (!price) return fail("合约的最小变动价位无法换算");
  auto side = copySide(o.an, s.direction);
  if (!side) return fail("买卖方向无法识别");
  auto type = copyPriceType(s.priceType);
  if (!type) return fail("价格类型无法识别");
  r.price = *price;
  r.quantity = copyQuantityText(s.multiple, o.fnum);
  r.side = *side;
  r.priceType = *type;
  r.cid = gateway::makeClientReference();
  r.order = orderText({r.code, r.price, r.quantity, r.side, r.priceType, r.cid, 1});
  if (wire::readInteger(r.quantity) <= 0) return fail("数量为零");

  // The operator's own ticket limits hold for copies as well.
  auto guarded = [&](std::string why) {
    r.state = "guarded";
    r.note = std::move(why);
    return plan;
  };
  if (auto limit = broker.limitRefusal(r.code, r.priceType == "M" ? std::string() : r.price, r.quantity)) {
    return guarded(*limit);
  }
  if (job.capNote) return guarded(*job.capNote);

  if (job.guard) {
    const auto& g = *job.guard;
    if (g.maxFillAgeSeconds > 0) {
      auto filledAt = orderTimeSeconds(o.ot);
      long long age = filledAt ? job.receivedSeconds - *filledAt : 0;
      if (age > g.maxFillAgeSeconds) {
        r.state = "guarded";
        r.note = "成交已过 " + std::to_string(age) + " 秒（上限 " + std::to_string(g.maxFillAgeSeconds) + " 秒）";
        return plan;
      }
    }
    if (g.maxSlippageTicks > 0) {
      double average = wire::readNumber(o.ps) / static_cast<double>(std::max<long long>(1, wire::readInteger(o.fnum)));
      // A market copy trades near the last price, a limit copy at its price.
      double copyPrice =
          r.priceType == "M" ? wire::readNumber(broker.lastPrice(o.cn).value_or(r.price)) : wire::readNumber(r.price);
      double ticks = ticksBetween(average, copyPrice, rules.tick);
      if (ticks > g.maxSlippageTicks) {
        r.state = "guarded";
        r.note = "滑点 " + std::to_string(static_cast<long long>(ticks)) + " 跳（上限 " +
                 std::to_string(g.maxSlippageTicks) + " 跳）";
        return plan;
      }
    }
  }
  r.state = job.shadow ? "shadow" : "planned";
  return plan;
}

void runCopyJob(const CopyJob& job, ICopyBroker& broker, CopyLedger& ledger, const platform::StopEvent& stop,
                const CopyTimings& timings) {
  JobRun run(broker, ledger, stop, timings);
  if (job.resume) {
    run.carryOn(*job.resume);
  } else {
    run.start(job);
  }
}

}  // namespace velmora::replenish
