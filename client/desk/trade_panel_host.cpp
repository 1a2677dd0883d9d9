/*
 * Translates the panel's command records into hub messages and the host's display calls into panel
 * records. Row texts from the panel are split on commas into OrderRow fields, and fixed command
 * texts go through a per-message table. The status record m_status is held and sent whole, so each
 * show call changes only its own fields. The order and execution lists count the rows the panel
 * holds, so that later calls insert, delete or set rows at the right indices.
 */
#include "client/desk/trade_panel_host.h"

#include <map>

#include "client/records/text_ops.h"

namespace velmora::desk {

namespace {

using platform::Msg;
namespace wire = gateway::wire;

constexpr int kRowFields = 12;
constexpr const char* kQueryServerDown = "查询服务器已断开！不能进行查询操作！";

OrderRow rowFromFields(const std::vector<std::string_view>& fields) {
  OrderRow row;
  for (int i = 0; i < kRowFields; ++i)
    row.t[static_cast<std::size_t>(i)] = std::string(fields[static_cast<std::size_t>(i)]);
  return row;
}

// One entry per command text of each panel message.
const std::map<std::string, Msg>& commandsOf(PanelMsg msg) {
  // Built once; a message missing here maps to the empty table, so panelCommand sends nothing for
  // it.
  static const std::map<PanelMsg, std::map<std::string, Msg>> kTable{
      {PanelMsg::PositionCommand,
       {{"持仓", Msg::PositionQuery}, {"平仓", Msg::ClosePosition}, {"全部平仓", Msg::CloseAllPositions}}},
      {PanelMsg::OrderCommand,
       {{"全部", Msg::AllOrdersQuery}, {"可撤", Msg::CancellableOrdersQuery}, {"撤单", Msg::CancelSelectedOrder}}},
      {PanelMsg::ExecutionCommand,
       {{"成交明细", Msg::IgnoredExecutionDetail},
        {"按委托汇总", Msg::IgnoredExecutionByOrder},
        {"按合约汇总", Msg::IgnoredExecutionByContract},
        {"刷新", Msg::ExecutionQuery}}},
      {PanelMsg::HostCommand, {{"隐藏", Msg::PanelHide}, {"浮动", Msg::PanelFloatDock}}},
  };
  static const std::map<std::string, Msg> kNone;
  auto it = kTable.find(msg);
  return it == kTable.end() ? kNone : it->second;
}

}  // namespace

std::vector<OrderRow> parseCancelAllRows(const std::string& rows) {
  std::vector<OrderRow> result;
  if (rows.empty()) return result;
  // Rows are separated by ";" and fields by ","; a row with fewer than 12 fields is skipped, so an
  // empty or malformed text yields no rows.
  for (std::string_view line : wire::split(rows, ";")) {
    auto fields = wire::split(line, ",");
    if (fields.size() < kRowFields) continue;
    result.push_back(rowFromFields(fields));
  }
  return result;
}

OrderRow parseClickedRow(const std::string& row) {
  auto fields = wire::split(row, ",");
  // A row with fewer than 12 fields gives a default OrderRow, which is still sent.
  return fields.size() < kRowFields ? OrderRow{} : rowFromFields(fields);
}

// The text between the first and second comma: "name,CODE,x" and "name,CODE" both give "CODE";
// text without a comma gives an empty code.
std::string pickedCode(const std::string& pickText) {
  std::size_t first = pickText.find(',');
  if (first == std::string::npos) return {};
  std::size_t second = pickText.find(',', first + 1);
  return pickText.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

void TradePanelHost::panelTicket(const OrderTicket& ticket) {
  m_hub.send(Msg::OrderTicket, ticket);
}

void TradePanelHost::panelCommand(PanelMsg msg, const PanelCommandRecord& r) {
  const std::string& command = r.slot(0);
  switch (msg) {
    case PanelMsg::OrderCommand:
      // Handled before the table, which has no entry for it, because the rows to cancel travel in
      // slot 1.
      if (command == "全部撤单") {
        m_hub.send(Msg::CancelAllOrders, parseCancelAllRows(r.slot(1)));
        return;
      }
      break;
    case PanelMsg::OrderRowClick:
      m_hub.send(Msg::SelectOrderForCancel, parseClickedRow(command));
      return;
    case PanelMsg::OrderAmend:
      m_hub.send(Msg::AmendOrder, r);
      return;
    case PanelMsg::ViewCommand:
      // The funds view goes out as 0 and the history view as 3; an unmatched text sends nothing.
      if (command == "资金状况") m_hub.send(Msg::FundsOrHistoryView, 0);
      if (command == "交易历史") m_hub.send(Msg::FundsOrHistoryView, 3);
      if (command == "成交") m_hub.send(Msg::ExecutionsShown);
      return;
    case PanelMsg::HistoryCommand:
      // Every history command, print included, is refused with a message box while the query
      // connection is not logged in.
      if (m_states.query != gateway::kLoggedIn) {
        m_box.showMessage(kQueryServerDown);
      } else if (command == "查询") {
        m_hub.send(Msg::FundsOrHistoryQuery, r);
      } else if (command == "打印") {
        m_hub.send(Msg::Ignored11099, r);
      }
      return;
    case PanelMsg::PasswordCommand:
      m_hub.send(Msg::PasswordChangeRequest, r);
      return;
    case PanelMsg::ContractPick:
      m_hub.send(Msg::ContractPick, r);
      return;
    case PanelMsg::Ticket:  // arrives through panelTicket
    default:
      break;
  }
  // Order, position, execution and host commands that fell through send their mapped message
  // without a payload.
  const auto& commands = commandsOf(msg);
  if (auto it = commands.find(command); it != commands.end()) m_hub.send(it->second);
}

void TradePanelHost::showContractInfo(const PanelContractInfo& info) {
  m_info = info;
  m_panel->contractInfo(m_info);
}

void TradePanelHost::showConnectionStatus(const std::string& text, int colour, int state) {
  m_status.colour1 = colour;
  m_status.text1 = text;
  // Clears the figures of an earlier showAccountFigures; the notice in text4 is kept.
  m_status.text2.clear();
  m_status.text3.clear();
  m_status.state = state;
  m_panel->status(m_status);
}

void TradePanelHost::showAccountFigures(const std::string& account, const std::string& funds,
                                        const std::string& dayTrades) {
  m_status.colour1 = 16769482;
  m_status.text1 = account;
  m_status.text2 = "可用金额:" + funds + " " + "美元";
  m_status.text3 = "美股T+0次数:" + dayTrades;
  m_status.state = 0;
  m_panel->status(m_status);
}

void TradePanelHost::showNotice(const std::string& text, int colour) {
  // Only the notice changes; the rest of the last status record is sent again with it.
  m_status.text4 = text;
  m_status.colour4 = colour;
  m_panel->status(m_status);
}

void TradePanelHost::setListButtons(bool allSelected) {
  m_panel->listButton(PanelListButton{"全部", 1, static_cast<std::uint8_t>(allSelected ? 1 : 0)});
  m_panel->listButton(PanelListButton{"可撤", 1, static_cast<std::uint8_t>(allSelected ? 0 : 1)});
}

void TradePanelHost::positionCommand(ListOp op, int row, const std::string& text) {
  m_panel->positionList(PanelListCommand{op, row, 0, text});
}

void TradePanelHost::reloadOrders(std::size_t rowCount, const std::string& allRows, int mode,
                                  const std::string& drawnRows) {
  // Mode 0 empties the list so that every row is inserted again; modes 1 and 2 keep the held rows
  // and only adjust the count.
  if (mode == 0) {
    m_panel->orderList(PanelListCommand{ListOp::Clear, 0, 0, {}});
    m_heldOrderRows = 0;
  }
  const int wanted = static_cast<int>(rowCount);
  while (m_heldOrderRows < wanted) {
    // With 3 rows held and 5 wanted, mode 1 inserts twice at row 0 and mode 2 at rows 3 and 4;
    // deletions below take the top or the last row the same way.
    m_panel->orderList(PanelListCommand{ListOp::Insert, mode == 1 ? 0 : m_heldOrderRows, 0, {}});
    ++m_heldOrderRows;
  }
  while (m_heldOrderRows > wanted) {
    m_panel->orderList(PanelListCommand{ListOp::Delete, mode == 1 ? 0 : m_heldOrderRows - 1, 0, {}});
    --m_heldOrderRows;
  }
  m_panel->orderList(PanelListCommand{ListOp::SetAll, 0, 0, allRows, drawnRows == allRows ? std::string() : drawnRows});
}

void TradePanelHost::clearExecutions() {
  m_panel->executionList(PanelListCommand{ListOp::Clear, 0, 0, {}});
  m_executionIndex = 0;
}

void TradePanelHost::appendExecution(const std::string& text) {
  // Each execution is inserted at the end and its text set at that index; clearExecutions resets
  // the index, so the next row goes to 0.
  m_panel->executionList(PanelListCommand{ListOp::Insert, m_executionIndex, 0, {}});
  m_panel->executionList(PanelListCommand{ListOp::SetRow, m_executionIndex, 0, text});
  ++m_executionIndex;
}

void TradePanelHost::fundsView(int flag, const std::string& text) {
  m_panel->fundsView(PanelTextView{flag, text, {}});
}

void TradePanelHost::historyView(int flag, const std::string& text) {
  m_panel->historyView(PanelTextView{flag, text, {}});
}

void TradePanelHost::historyLine(const std::string& text, int colour) {
  m_panel->historyLine(PanelMessageLine{text, colour});
}

void TradePanelHost::realisedProfit(const std::string& text) {
  m_panel->realisedProfit(PanelMessageLine{text, 0});
}

void TradePanelHost::passwordStatus(const std::string& text, int colour) {
  m_panel->passwordStatus(PanelPasswordStatus{text, colour});
}

}  // namespace velmora::desk
