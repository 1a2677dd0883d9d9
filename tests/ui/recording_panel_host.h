/*
 * Stands in for the trading panel's host and stores each ticket and each command, with its texts
 * copied out, so tests can check what the panel sent.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/desk/trade_panel_contract.h"

namespace velmora::testing {

// Keeps every record the trading panel sends, in order.
struct RecordingPanelHost final : desk::ITradePanelHost {
  struct Command {
    desk::PanelMsg msg;
    std::vector<std::string> texts;
  };
  std::vector<desk::OrderTicket> tickets;
  std::vector<Command> commands;

  void panelTicket(const desk::OrderTicket& ticket) override { tickets.push_back(ticket); }
  void panelCommand(desk::PanelMsg msg, const desk::PanelCommandRecord& r) override {
    commands.push_back({msg, r.texts()});
  }
  // Null before any command has arrived, so a test can check before dereferencing.
  const Command* last() const { return commands.empty() ? nullptr : &commands.back(); }
};

}  // namespace velmora::testing
