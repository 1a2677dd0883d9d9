#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "client/market/chart_records.h"

namespace velmora::components {

// Event indexes a chart component raises; the host registers the message
// number each is sent under.
enum class ChartEvent : int {
  ToggleLadder = 2,  // 1027
  DepthOff = 4,      // 1029
  DepthOn = 5,       // 1030
  MoreBars = 6,      // 1031, candlestick only
  PeriodChosen = 7,  // 1032, candlestick only; wparam = period
};

// Where a component's events go: the host's handler with (message, wparam,
// lparam). GUI thread.
using ChartEventSink = std::function<void(int message, std::intptr_t wparam, std::intptr_t lparam)>;

// The registered message numbers of one component and its sink.
class ChartEventTable {
 public:
  void registerMessage(int eventIndex, int messageId) {
    if (eventIndex >= 0 && eventIndex < static_cast<int>(m_messages.size())) m_messages[eventIndex] = messageId;
  }
  void setSink(ChartEventSink sink) { m_sink = std::move(sink); }
  // Sends the event when a message is registered for it and a sink is set.
  void raise(ChartEvent event, std::intptr_t wparam = 0, std::intptr_t lparam = 0) const {
    int message = m_messages[static_cast<int>(event)];
    if (message != 0 && m_sink) m_sink(message, wparam, lparam);
  }

 private:
  std::array<int, 8> m_messages{};
  ChartEventSink m_sink;
};

using market::ChartTitleInfo;

}  // namespace velmora::components
