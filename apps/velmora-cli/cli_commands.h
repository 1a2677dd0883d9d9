#pragma once

#include <functional>
#include <string>

#include "client/deploy/connection_report.h"
#include "client/deploy/server_clock.h"
#include "client/deploy/update_check.h"
#include "client/desk/trade_panel_host.h"
#include "client/desk/trading_desk.h"
#include "client/gateway/connection_lookup.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/reply_slots.h"
#include "client/market/chart_bridge.h"
#include "client/market/quote_service_client.h"
#include "client/market/trading_calendar_client.h"
#include "client/shell/hotkeys.h"
#include "client/store/order_databases.h"
#include "platform/hub.h"

namespace velmora::cli {

struct BoardCommandTarget;
struct ConsoleCommandTarget;
struct CopyCommandTarget;

// What a command acts on; all owned by the running client.
struct CommandTarget {
  platform::Hub& hub;
  const gateway::IConnectionLookup& lookup;
  desk::ReplySlots& replySlots;
  gateway::ConnectionStates& states;
  // The desk and its panel host; without them the panel commands are refused.
  desk::TradingDesk* desk = nullptr;
  desk::TradePanelHost* host = nullptr;
  // The A-share services; commands that need one answer with an error without it.
  market::QuoteServiceClient* quotes = nullptr;
  market::TradingCalendarClient* calendar = nullptr;
  // The codes "poll" set, which timer 2 (11122) polls again.
  std::vector<std::string>* pollCodes = nullptr;
  market::ChartBridge* charts = nullptr;
  BoardCommandTarget* board = nullptr;              // the quote board commands, when there is a board
  store::OrderDatabases* orderDatabases = nullptr;  // the account's; null or closed: no history
  const deploy::ServerClock* clock = nullptr;
  deploy::UpdateCheck* updateCheck = nullptr;
  std::function<deploy::ConnectionReport()> connectionReport;
  ConsoleCommandTarget* console = nullptr;  // the replenishment console commands
  CopyCommandTarget* copy = nullptr;        // the copy engine's commands, once it exists
  shell::HotkeyActions* hotkeys = nullptr;  // the user's shortcut table (`hotkey`)
  // The answer of a command whose service call runs on a worker (kdata,
  // marketday, tradingdays): printed on the GUI thread when the call ends.
  // Any thread. Without it those commands are refused.
  std::function<void(std::string line)> answerLater = nullptr;
};

struct CommandOutcome {
  std::string line;   // the JSON answer; empty when it comes later (answerLater)
  bool quit = false;  // "quit" was read
};

// Runs one command line on the GUI thread and answers it with one JSON line:
// {"cmd":...,"result":N} for a command that ran, {"error":...} for an
// unknown or malformed one (which changes nothing). No network call runs
// here: the web service commands hand theirs to the K-data worker and are
// answered through answerLater, so the next command never waits for them.
CommandOutcome runCommand(const std::string& line, CommandTarget& target);

}  // namespace velmora::cli
