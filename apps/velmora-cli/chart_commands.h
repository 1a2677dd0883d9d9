#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/market/chart_bridge.h"
#include "platform/hub.h"

namespace velmora::cli {

// The chart commands of the headless client, each what a click does in the
// window: `chart CODE` (a board selection: the contract the charts show),
// `view board|kline|timeshare|next|back` (button 0, the K-line view at its
// period, button 4, Enter, Escape), `period N` (0 day, 5040 week, 43200
// month, 1 3 5 15 30 60 minutes), `zoom in|out`, `depth on|off`,
// `morebars`. Nothing when the line is not a chart command; otherwise the
// JSON answer. GUI thread.
std::optional<std::string> runChartCommand(const std::vector<std::string>& words, platform::Hub& hub,
                                           market::ChartBridge* bridge);

}  // namespace velmora::cli
