#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/window_registry.h"

namespace velmora::servertime {

// Horavel's one job: on the client's request, ask the time service once,
// work out the offset and answer the client's main window with 1912.
// Every failure ends the run silently; the client then keeps its offset 0.
class CHoravelDlg {
 public:
  // The SOAP call: the service's `result`, or nothing on any failure.
  using Query = std::function<std::optional<std::string>()>;
  using Clock = std::function<std::time_t()>;

  explicit CHoravelDlg(
      Query query, Clock clock = [] { return std::time(nullptr); });

  // Message 1912 from the client: true when the answer was delivered.
  bool onServerTimeRequest(platform::windows::Handle client);

  // The last server answer (empty after a failed call).
  const std::string& lastAnswer() const { return m_lastAnswer; }

 private:
  Query m_query;
  Clock m_clock;
  std::string m_lastAnswer;
};

}  // namespace velmora::servertime
