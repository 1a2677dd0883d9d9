/*
 * Answers one client request by timing a single server query between two clock readings, keeping
 * the raw answer and turning it into a date and offset with readServerClock. It then sends that
 * date and offset to the client's main window, and returns false when any step fails.
 */
#include "servertime/horavel_dlg.h"

#include "platform/horavel_protocol.h"
#include "servertime/clock_offset.h"

namespace velmora::servertime {

namespace {
constexpr auto kAnswerWait = std::chrono::milliseconds(5000);
}

CHoravelDlg::CHoravelDlg(Query query, Clock clock) : m_query(std::move(query)), m_clock(std::move(clock)) {}

bool CHoravelDlg::onServerTimeRequest(platform::windows::Handle client) {
  std::time_t before = m_clock();
  // A missing query callable is handled like a failed call, so the stored answer is cleared.
  std::optional<std::string> result = m_query ? m_query() : std::nullopt;
  if (!result) {
    m_lastAnswer.clear();
    return false;
  }
  std::time_t after = m_clock();
  // The answer is stored before the window check, so lastAnswer holds the service text even when
  // delivery fails afterwards.
  m_lastAnswer = *result;
  if (!platform::windows::isWindow(kMainWindowCaption, client)) return false;
  auto reading = readServerClock(*result, before, after);
  if (!reading) return false;
  return platform::windows::sendMessage(kMainWindowCaption, client, kServerTimeMessage, reading->date, reading->offset,
                                        kAnswerWait)
      .has_value();
}

}  // namespace velmora::servertime
