#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "client/desk/close_prompt.h"
#include "client/desk/desk_context.h"
#include "client/desk/order_rows.h"
#include "client/desk/order_tables.h"
#include "client/desk/trade_panel_contract.h"
#include "client/gateway/requests.h"
#include "client/records/records.h"

namespace velmora::desk {

// The price text brought to `precision` fraction digits, points removed,
// read as an integer; the same for the tick text. Used by the tick check.
long long scaledPrice(const std::string& price, int precision);
long long scaledTick(const std::string& tick);
// 10 to the number of fraction digits the price has beyond the precision.
long long extraScale(const std::string& price, int precision);

// What a ticket check decided: the request to send, or the box text.
struct TicketCheck {
  std::optional<gateway::NewOrderRequest> request;
  std::string refusal;  // empty when the ticket passed or was dropped silently
};

// Order entry: the contract parameters for the panel, the ticket checks,
// closing positions and cancelling orders one request at a time. GUI thread.
class OrderEntry {
 public:
  OrderEntry(DeskContext& context, OrderTables& tables) : m_c(context), m_tables(tables) {}
  OrderEntry(const OrderEntry&) = delete;
  OrderEntry& operator=(const OrderEntry&) = delete;

  // The board selected `code` (empty: nothing selected): the panel gets the
  // contract's name, lot, prices, precision and tick (1224).
  PanelContractInfo contractInfoFor(const std::string& code);
  void onBoardSelection(const std::string& code);

  // 11082. The checks in order; a refusal is shown in a box.
  void onTicket(const OrderTicket& ticket);
  // The checks without the connection and busy steps and without side effects.
  TicketCheck checkTicket(const OrderTicket& ticket);

  // Ctrl+B / Ctrl+S: the board's selected contract at the opposite best
  // price (the ask to buy, the bid to sell) as a limit ticket of `quantity`
  // (empty: one lot), checked as every ticket is. "B" or "S".
  void onQuickOrder(const std::string& side, const std::string& quantity);
  const std::string& selectedCode() const { return m_selectedCode; }

  void onContractPick(const std::string& pickText);  // 1375
  void onClosePosition();                            // 11117
  // Closes `quantity` of the position in `code` at market (price empty) or at a
  // limit price; a refusal is shown in a box. 0 when the order was handed on.
  int closePositionWith(const std::string& code, const CloseChoice& choice);
  void onCloseAllPositions();                             // 11118
  void onSelectOrder(const OrderRow& row);                // 11085
  void onCancelSelected();                                // 11086
  void onCancelAll(const std::vector<OrderRow>& rows);    // 11087
  void onCancelReply(const gateway::OrderInfo& info);     // 11093
  void onCancelAllReply(const gateway::OrderInfo& info);  // 11094

  const std::deque<std::string>& cancelQueue() const { return m_cancelQueue; }

 private:
  bool tradeConnectionUp(const char* refusal);
  // Marks the position closing and sends its close order. A
  // gateway::RequestResult: kRequestInvalid when the order is not valid,
  // kRequestNoConnection (said in a box, the mark taken back) when refused.
  int closePosition(PositionRow& position, const CloseChoice& choice = {});
  std::optional<std::string> closeRefusal(const PositionRow& position, const CloseChoice& choice) const;
  std::optional<std::string> limitRefusal(const std::string& marketCode, const std::string& price,
                                          const std::string& quantity, const std::string& last);

  DeskContext& m_c;
  OrderTables& m_tables;
  std::string m_selectedCode;
  bool m_selectedOnce = false;
  std::deque<std::string> m_cancelQueue;
};

}  // namespace velmora::desk
