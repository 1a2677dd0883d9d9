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
  int type = 0;     // 1 market data, 2 depth, 3 trade, 4 query, 5 proxy trade, 6 proxy query
  std::string role;
  std::string name;  // what a person calls it: "原油行情", "交易", ...
  std::string host;
  int port = 0;
  std::string state;  // "已连接", "连接中", "未连接", "已停止", "空闲" (a depth feed nobody watches)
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

// "原油行情", "黄金五档", "交易", "查询", "代理交易", "代理查询"; the key's
// type and role as they are when the type is unknown.
std::string connectionName(int type, const std::string& role);

// "0.42 ms" (microseconds below one millisecond shown too), "—" when unknown.
std::string formatConnectTime(std::int64_t micros);
// "hh:mm:ss" of a local moment, "—" for none.
std::string formatLocalTime(std::time_t moment);
// "+600 秒" / "-3 秒", or "未测得" before Horavel answered.
std::string formatClockOffset(const ClockReading& clock);

inline constexpr const char* kConnectionStatusTitle = "连接状态";

}  // namespace velmora::deploy
