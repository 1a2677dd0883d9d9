/*
 * Turns a split command line into the chart action that a click or key in the window would cause.
 * It checks the word against a fixed list, sends the matching hub message, then reads the chart
 * bridge back to build the JSON answer. Words outside the list return nothing, so the caller can
 * try its other handlers. A missing bridge or a wrong argument form returns an error line instead.
 */
#include "apps/velmora-cli/chart_commands.h"

#include <charconv>

#include "apps/velmora-cli/json_lines.h"

namespace velmora::cli {

namespace {

using platform::Msg;

// Accepts only a whole-string decimal integer: "15" gives 15, while "15m", "" or a number out of
// int range fail, because from_chars stops early or reports an error.
bool toInt(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<std::string> runChartCommand(const std::vector<std::string>& w, platform::Hub& hub,
                                           market::ChartBridge* bridge) {
  // The list check runs before the null-bridge test, so an unknown word still returns nullopt and
  // only the chart commands get the "no charts" error.
  static const char* kCommands[] = {"chart", "view", "period", "zoom", "depth", "morebars"};
  const std::string& cmd = w.at(0);
  bool known = false;
  for (const char* c : kCommands) known = known || cmd == c;
  if (!known) return std::nullopt;
  if (bridge == nullptr) return errorJson("no charts in this client");
  auto usage = [](const char* form) { return errorJson(std::string("usage: ") + form); };

  if (cmd == "chart") {
    if (w.size() != 2) return usage("chart CODE");
    bridge->selectContract(w[1]);
    // The bridge is read right after the selection: 0 when its chart code now equals the requested
    // code, -3 when the selection did not take.
    return commandJson(cmd, bridge->chartCode() == w[1] ? 0 : -3);
  }
  if (cmd == "view") {
    if (w.size() != 2) return usage("view board|kline|timeshare|next|back");
    const std::string& v = w[1];
    if (v == "board") {
      hub.send(Msg::ShowQuoteBoard);
    } else if (v == "kline") {
      // A negative period from the bridge is replaced by 0, one of the periods the usage lists,
      // before the message lookup.
      hub.send(*market::klinePeriodMessage(bridge->period() < 0 ? 0 : bridge->period()));
    } else if (v == "timeshare") {
      hub.send(Msg::ShowTimeShare);
    } else if (v == "next") {
      hub.send(Msg::KeyEnterEscape, 0);
    } else if (v == "back") {
      hub.send(Msg::KeyEnterEscape, 1);
    } else {
      return usage("view board|kline|timeshare|next|back");
    }
    return commandJson(cmd, static_cast<int>(bridge->view()));
  }
  if (cmd == "period") {
    int period = 0;
    // klinePeriodMessage doubles as the validator: a period with no message, such as 2, is
    // rejected here, so the dereference below always has a value.
    if (w.size() != 2 || !toInt(w[1], period) || !market::klinePeriodMessage(period)) {
      return usage("period 0|5040|43200|1|3|5|15|30|60");
    }
    hub.send(*market::klinePeriodMessage(period));
    // -3 when the bridge's period is not the requested one right after the send.
    return commandJson(cmd, bridge->period() == period ? 0 : -3);
  }
  if (cmd == "zoom") {
    if (w.size() != 2 || (w[1] != "in" && w[1] != "out")) return usage("zoom in|out");
    hub.send(w[1] == "in" ? Msg::KLineZoomIn : Msg::KLineZoomOut);
    return commandJson(cmd, 0);
  }
  if (cmd == "depth") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return usage("depth on|off");
    hub.send(w[1] == "on" ? Msg::DepthDisplayOn : Msg::DepthDisplayOff);
    // -4 when the bridge has no chart market; the depth message has been sent either way.
    return commandJson(cmd, bridge->chartMarket().empty() ? -4 : 0);
  }
  // Every other listed command has returned above, so only "morebars" reaches this point.
  if (w.size() != 1) return usage("morebars");
  hub.send(Msg::ChartPeriod);
  return commandJson(cmd, 0);
}

}  // namespace velmora::cli
