/*
 * Turns the gateway ConnectionManager's entries into a ConnectionReport, one row per entry with
 * its name, a state word, and the link's connect time and shed count when the entry has a
 * connection. The format functions render those values for display, with "—" for an unknown time
 * and "未测得" for an unmeasured clock offset.
 */
#include "client/deploy/connection_report.h"

#include <cstdio>
#include <cstdlib>

#include "client/gateway/connection_lookup.h"
#include "client/records/market_info.h"

namespace velmora::deploy {

ConnectionReport makeConnectionReport(const gateway::ConnectionManager& manager, const ClockReading& clock) {
  ConnectionReport report;
  report.clock = clock;
  for (const auto& entry : manager.entries()) {
    ConnectionStatusRow row;
    row.key = entry.key;
    // atoi gives 0 for a type text that is not a number.
    row.type = std::atoi(entry.typeText.c_str());
    row.role = entry.roleName;
    row.name = connectionName(row.type, row.role);
    row.host = entry.host;
    row.port = entry.port;
    if (entry.connection) {
      const auto& c = *entry.connection;
      // The state is chosen in order: not started, connected, then started but not connected,
      // where a running thread means a connect is in progress.
      if (!c.isStarted()) {
        // Depth feeds run only while a chart shows the ladder's five levels.
        row.state = row.type == gateway::kTypeDepth ? "空闲" : "已停止";
      } else if (c.isConnected()) {
        row.state = "已连接";
      } else {
        row.state = c.threadRunning() ? "连接中" : "未连接";
      }
      auto stats = c.network()->linkStats();
      row.connectMicros = stats.connectMicros;
      row.connectedAt = static_cast<std::time_t>(stats.connectedAt);
      row.connects = stats.connects;
      row.shedItems = c.network()->shedItems();
    } else {
      row.state = "已停止";
    }
    report.rows.push_back(std::move(row));
  }
  return report;
}

std::string connectionName(int type, const std::string& role) {
  const std::string market = std::string(market::marketName(role));
  switch (type) {
    case gateway::kTypeMarketData:
      // A role without a market name is used as it stands, followed by the feed word.
      return (market.empty() ? role : market) + "行情";
    case gateway::kTypeDepth:
      return (market.empty() ? role : market) + "五档";
    case gateway::kTypeTrade:
      return "交易";
    case gateway::kTypeQuery:
      return "查询";
    case gateway::kTypeProxyTrade:
      return "代理交易";
    case gateway::kTypeProxyQuery:
      return "代理查询";
    default:
      // A type outside these cases shows as its number and role joined by an underscore.
      return std::to_string(type) + "_" + role;
  }
}

std::string formatConnectTime(std::int64_t micros) {
  if (micros < 0) return "—";
  char text[32];
  // Negative micros mean no measurement; 1234 micros show as "1.23 ms".
  std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(micros) / 1000.0);
  return text;
}

std::string formatLocalTime(std::time_t moment) {
  if (moment <= 0) return "—";
  std::tm local{};
  localtime_r(&moment, &local);
  char text[16];
  // A moment of zero or less counts as never; otherwise local wall time as HH:MM:SS.
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string formatClockOffset(const ClockReading& clock) {
  if (!clock.measured) return "未测得";
  char text[32];
  // The sign is always shown: an offset of 3 gives "+3 秒".
  std::snprintf(text, sizeof text, "%+d 秒", clock.offset);
  return text;
}

}  // namespace velmora::deploy
