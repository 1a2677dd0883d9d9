#pragma once

#include <string>
#include <vector>

#include "client/desk/order_rows.h"
#include "client/desk/trade_panel_contract.h"
#include "client/foundation/i_message_box.h"
#include "client/gateway/connection_states.h"
#include "platform/hub.h"

namespace velmora::desk {

// Rows of the panel's order list with fewer than 12 fields are skipped.
std::vector<OrderRow> parseCancelAllRows(const std::string& rows);
// The clicked row; an all-empty row when it has fewer than 12 fields.
OrderRow parseClickedRow(const std::string& row);
// The contract code of a pick text "name,CODE,...": between the first and the second ",".
std::string pickedCode(const std::string& pickText);

// COLORREF of red, green and blue values.
constexpr int rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

// The trading panel's host without its window: forwards every panel command
// to the main window through the hub (by the table of the panel contract)
// and turns the main window's table updates into panel messages. The Qt
// host and the console panel of the headless client both sit on it. GUI
// thread; the hub, the panel, the box and the states outlive it.
class TradePanelHost final : public ITradePanelHost {
 public:
  TradePanelHost(platform::Hub& hub, ITradePanel& panel, shell::IMessageBox& box,
                 const gateway::ConnectionStates& states)
      : m_hub(hub), m_panel(&panel), m_box(box), m_states(states) {}

  // The Qt side replaces the drawing panel once its widget exists.
  void setPanel(ITradePanel& panel) { m_panel = &panel; }
  ITradePanel& panel() { return *m_panel; }

  // ITradePanelHost: panel -> main window.
  void panelTicket(const OrderTicket& ticket) override;
  void panelCommand(PanelMsg msg, const PanelCommandRecord& r) override;

  // Main window -> panel.
  void showContractInfo(const PanelContractInfo& info);  // 11034 -> 1224
  const PanelContractInfo& contractInfo() const { return m_info; }
  void showConnectionStatus(const std::string& text, int colour, int state);  // 1124
  void showAccountFigures(const std::string& account, const std::string& funds, const std::string& dayTrades);
  // The strip's fourth text: a notice that stays until the next one.
  void showNotice(const std::string& text, int colour);
  void setListButtons(bool allSelected);                                   // 1425 twice: "全部" and "可撤"
  void positionCommand(ListOp op, int row, const std::string& text = {});  // 1324
  // 1424: mode 0 full reload, 1 rows added at the top, 2 rows added at the end.
  // drawnRows: the rows with each price to its own contract's decimals.
  void reloadOrders(std::size_t rowCount, const std::string& allRows, int mode, const std::string& drawnRows = {});
  int heldOrderRows() const { return m_heldOrderRows; }
  void clearExecutions();                                    // 1524 op 3
  void appendExecution(const std::string& text);             // 1524 op 0, then op 4
  void fundsView(int flag, const std::string& text);         // 1624
  void historyView(int flag, const std::string& text);       // 1628
  void historyLine(const std::string& text, int colour);     // 1629
  void passwordStatus(const std::string& text, int colour);  // 1724
  void realisedProfit(const std::string& text);              // 1326
  const PanelStatusRecord& statusRecord() const { return m_status; }

 private:
  platform::Hub& m_hub;
  ITradePanel* m_panel;
  shell::IMessageBox& m_box;
  const gateway::ConnectionStates& m_states;
  PanelStatusRecord m_status;
  PanelContractInfo m_info;
  int m_heldOrderRows = 0;
  int m_executionIndex = 0;
};

}  // namespace velmora::desk
