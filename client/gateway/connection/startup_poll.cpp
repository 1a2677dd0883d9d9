/*
 * Runs the start-up poll on one owned thread. start stops and joins any earlier run under a lock,
 * then launches run only when a query connection exists. run waits first, then asks for the
 * summary, the positions and the orders in that order. Each goes through askUntilReceived, which
 * resends after each window of pollSteps times pollStep until the matching flag is set.
 */
#include "client/gateway/connection/startup_poll.h"

#include "client/gateway/requests.h"

namespace velmora::gateway {

void StartupPoll::start() {
  std::lock_guard lock(m_threadLock);
  m_stop.set();
  if (m_thread.joinable()) m_thread.join();
  if (!queryRoute(m_context.lookup)) return;  // no query connection: nothing to poll
  m_stop.reset();
  m_running = true;
  m_thread = std::thread([this] {
    run();
    m_running = false;
  });
}

void StartupPoll::stop() {
  std::lock_guard lock(m_threadLock);
  m_stop.set();
  if (m_thread.joinable()) m_thread.join();
}

bool StartupPoll::shouldEnd() const {
  return m_stop.isSet() || m_context.states.query != kLoggedIn;
}

bool StartupPoll::askUntilReceived(const std::function<int()>& send, ReceivedFlag flag) {
  const auto& t = m_context.timings;
  for (;;) {
    if (shouldEnd()) return false;
    m_context.desk.resetTicks();
    send();
    // With the defaults this is 10 steps of 100 ms, so a resend comes about once a second.
    for (int i = 0; i < t.pollSteps; ++i) {
      if (m_context.flags.isSet(flag)) return true;
      if (m_stop.waitFor(t.pollStep) || shouldEnd()) return false;
    }
    // One more check after the last wait, so a reply that lands during the final step is not sent
    // for again.
    if (m_context.flags.isSet(flag)) return true;
  }
}

void StartupPoll::run() {
  auto& c = m_context;
  // The query state turns 1 just after the poll is started, so it is read
  // only after this first pause.
  if (m_stop.waitFor(c.timings.pollStartDelay)) return;

  c.replySlots.summaryReplyMessage = platform::toInt(platform::Msg::SummaryReply);
  if (!askUntilReceived([&] { return sendSummary(c.lookup); }, ReceivedFlag::Summary)) return;

  c.replySlots.positionReplyMessage = platform::toInt(platform::Msg::PositionReply);
  if (!askUntilReceived([&] { return sendPositions(c.lookup); }, ReceivedFlag::Positions)) return;

  if (c.prepareOrderTables) c.prepareOrderTables();
  c.replySlots.orderListReplyMessage = platform::toInt(platform::Msg::AllOrdersReply);
  askUntilReceived([&] { return sendOrdersByState(c.lookup, 2, 1); }, ReceivedFlag::Orders);
}

}  // namespace velmora::gateway
