#pragma once

#include <functional>
#include <string>

#include "client/desk/close_prompt.h"
#include "client/desk/desk_settings.h"
#include "client/foundation/i_message_box.h"
#include "client/gateway/connection_lookup.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/desk_busy_state.h"
#include "client/gateway/reply_slots.h"
#include "client/market/contract_store.h"
#include "platform/hub.h"

namespace velmora::desk {

class TradePanelHost;

// What every part of the desk works with. All owned by the main window (the
// store by the program) and alive as long as the desk; GUI thread.
struct DeskContext {
  platform::Hub& hub;
  shell::IMessageBox& box;
  const gateway::IConnectionLookup& lookup;
  gateway::ConnectionStates& states;
  ReplySlots& replySlots;
  DeskBusyState& busy;
  market::ContractStore& store;
  TradePanelHost& host;
  DeskSettings settings;
  // Asks OK/Cancel before a mass action; empty: never asks (the headless client).
  std::function<bool(const std::string& question)> confirm;
  // The customer's account text, the profile's password and whether the
  // login is a live-trading one; empty functions read the login profile.
  std::function<std::string()> accountText;
  std::function<std::string()> password;
  std::function<void(const std::string&)> setPassword;
  std::function<bool()> liveAccount;
  // Today's server date as "yyyymmdd"; empty: the local clock moved by the
  // server clock offset.
  std::function<std::string()> serverToday;
  // A contract the user picked becomes the one the chart windows show;
  // empty: there are no charts.
  std::function<void(const std::string& code)> showChartContract;
  // 平仓 asks how many and at which price; empty: the whole position at market (the headless client).
  AskClose askClose{};
};

}  // namespace velmora::desk
