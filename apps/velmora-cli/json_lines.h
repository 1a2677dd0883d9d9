#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "client/deploy/connection_report.h"
#include "client/deploy/server_clock.h"
#include "client/desk/search_order_query.h"
#include "client/market/bar_list.h"
#include "client/market/quote_service_records.h"
#include "platform/hub.h"

namespace velmora::cli {

// One line of JSON (UTF-8, no newline) for a message the main window
// received: {"msg": N, ...} with the record's fields under their names.
std::string messageJson(const platform::Message& message);
// The lines a message prints as: one, or one per quote of a gateway batch.
std::vector<std::string> messageJsonLines(const platform::Message& message);

// {"cmd": "...", "result": N, extra...}
std::string commandJson(const std::string& command, int result,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});
// {"cmd": "...", "result": bar count, "period": "...", "bars": [{seq, key, open, high, low, close, volume, direction}]}
std::string barListJson(const std::string& command, const market::BarList& list);
// {"cmd": "...", "result": date count, "dates": [...], "earliest": "YYYYMMDD"}
std::string datesJson(const std::string& command, const std::vector<std::string>& dates, const std::string& earliest);
// The "clock" command: what Horavel measured and the server time of day now.
std::string clockJson(const deploy::ClockReading& reading, std::time_t now);
// The "connections" command: the "连接状态" panel as one line.
std::string connectionsJson(const deploy::ConnectionReport& report);
std::string errorJson(const std::string& text);
// "about": the version and the linked libraries with their licences.
std::string aboutJson();
// {"hotkey": id, "label": "...", "keys": "Ctrl+B"}: one row of the 快捷键 table.
std::string hotkeyJson(const std::string& id, const std::string& label, const std::string& keys);
std::string loginEventJson(int result, const std::string& text);
// {"history": {...}}: one row of the order-history dialog, its columns by name.
std::string historyRowJson(const desk::SearchOrderRow& row);

}  // namespace velmora::cli
