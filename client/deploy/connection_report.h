#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "client/deploy/server_clock.h"
#include "client/gateway/connection/connection_manager.h"

namespace velmora::deploy {

// One connection as the "连接状态" panel shows it: is it my line or the
// server? The state, the last (re)connect, the round trip of its TCP connect.
struct ConnectionStatusRow {
  std::string key;  // type_role, as the connection table keys it
  std::string role;
  std::string host;
  int port = 0;
  std::string state;  // "已连接", "连接中", "未连接", "已停止"
  std::int64_t connectMicros = -1;
  std::time_t connectedAt = 0;
  int connects = 0;             // more than one: it was reconnected
  std::uint64_t shedItems = 0;  // market pushes folded away while its reader was behind
};

struct ConnectionReport {
  std::vector<ConnectionStatusRow> rows;
  ClockReading clock;
};

ConnectionReport makeConnectionReport(const gateway::ConnectionManager& manager, const ClockReading& clock);

// "0.42 ms" (microseconds below one millisecond shown too), "—" when unknown.
std::string formatConnectTime(std::int64_t micros);
// "hh:mm:ss" of a local moment, "—" for none.
std::string formatLocalTime(std::time_t moment);
// "+600 秒" / "-3 秒", or "未测得" before Horavel answered.
std::string formatClockOffset(const ClockReading& clock);

inline constexpr const char* kConnectionStatusTitle = "连接状态";

}  // namespace velmora::deploy
