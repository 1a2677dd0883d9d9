#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Qt defines `slots` as a keyword macro; the command record keeps its field
// name, so the macro is set aside while this header is read.
#ifdef slots
#pragma push_macro("slots")
#undef slots
#define VELMORA_PANEL_CONTRACT_RESTORES_SLOTS
#endif

// The message contract between the trading panel and its host. Whatever draws
// the panel (the Qt component, the console panel of the headless client, a
// test recorder) depends only on this header: the message numbers, the
// record layouts and the command texts are fixed, the drawing is its own.

namespace velmora::desk {

enum class PanelMsg : int {
  // host -> panel
  Status = 1124,
  ContractInfo = 1224,
  PositionList = 1324,
  OrderList = 1424,
  ListButton = 1425,
  ExecutionList = 1524,
  FundsView = 1624,
  HistoryView = 1628,
  HistoryLine = 1629,
  PasswordStatus = 1724,
  RealisedProfit = 1326,  // the 持仓 tab's realised-profit line
  // panel -> host
  Ignored = 1174,
  HostCommand = 1175,       // "隐藏" / "浮动"
  Ticket = 1275,            // OrderTicket
  PositionCommand = 1374,   // "持仓" / "平仓" / "全部平仓"
  ContractPick = 1375,      // "name,CODE,..."
  OrderCommand = 1474,      // "全部" / "可撤" / "撤单" / "全部撤单" (+ rows in slot 1)
  OrderRowClick = 1475,     // the clicked row, fields joined by ","
  OrderAmend = 1476,        // 改单: order id, new price, new quantity (empty: the unfilled quantity)
  ExecutionCommand = 1574,  // "成交明细" / "按委托汇总" / "按合约汇总" / "刷新"
  ViewCommand = 1674,       // "资金状况" / "交易历史"; "成交" when that list is opened
  HistoryCommand = 1676,    // "查询" / "打印", then the three history texts
  PasswordCommand = 1774,   // old, new, repeat
};

constexpr int toInt(PanelMsg m) {
  return static_cast<int>(m);
}

// The three fonts the host creates; the status record names one per text.
enum class PanelFont : int { Normal = 0, Bold = 1, Underlined = 2 };

// 1124. Held by the host and reused for every send.
struct PanelStatusRecord {
  int colour1 = 0;  // COLORREF (0x00bbggrr)
  std::string text1;
  std::uint8_t byte3 = 0;
  PanelFont font1 = PanelFont::Normal;
  std::string text2;
  int int6 = 0;
  PanelFont font2 = PanelFont::Bold;
  std::string text3;
  int int9 = 0;
  PanelFont font3 = PanelFont::Bold;
  int state = 0;  // connection-state value of the source; 0 for the funds status
  std::string text4;
  int colour4 = 0xff0000;
  PanelFont font4 = PanelFont::Underlined;
};

// 1224. Sent when a contract is selected on the board.
struct PanelContractInfo {
  std::string name;
  std::string lotText;
  std::uint8_t boardChanged = 0;
  int lot = 0;
  std::string last;
  std::string bid;
  std::string ask;
  std::uint8_t one = 1;
  int precision = 0;
  std::string tickText;
};

// 1324 positions, 1424 orders, 1524 executions.
enum class ListOp : int { Insert = 0, Delete = 2, Clear = 3, SetRow = 4, SetAll = 5 };

struct PanelListCommand {
  ListOp op = ListOp::Clear;
  int row = 0;
  int zero = 0;
  // SetRow: the row's fields joined by ","; SetAll: rows joined by "\n".
  std::string text;
  // SetAll of the order list: the same rows with every price to its own
  // contract's decimals, for a panel that draws them (the texts above round
  // all rows as the first); empty when they are the same as `text`.
  std::string drawn = {};
};

// 1624 funds view, 1628 history view. flag 1 clears (text empty), 0 shows.
struct PanelTextView {
  int flag = 0;
  std::string text;
  std::string empty;
};

// 1629 history message line; colour 255 for an error, 0xff0000 otherwise.
struct PanelMessageLine {
  std::string text;
  int colour = 0;
};

// 1724 password status line.
struct PanelPasswordStatus {
  std::string text;
  int colour = 0;
};

// 1425 "全部" / "可撤" list button.
struct PanelListButton {
  std::string text;
  std::uint8_t one = 1;
  std::uint8_t selected = 0;
};

// 1275. A run of text slots plus one integer: slot 6 is the lot. Only the
// slots named below are read by the host; the others travel untouched.
struct OrderTicket {
  static constexpr int kSlots = 13;
  static constexpr int kLotSlot = 6;
  std::vector<std::string> texts = std::vector<std::string>(kSlots);  // slot 6 unused here
  int lot = 0;

  const std::string& side() const { return texts[0]; }       // "买入" / "卖出"
  const std::string& priceType() const { return texts[1]; }  // "市价" / "限价" / "条件止损价"
  const std::string& quantity() const { return texts[2]; }
  const std::string& contractName() const { return texts[3]; }
  const std::string& price() const { return texts[7]; }
  const std::string& tickText() const { return texts[12]; }
};

// 1174, 1175, 1374, 1375, 1474, 1475, 1574, 1674, 1676, 1774: slot 0 is the
// command text (or the row / pick text); see PanelMsg for the extra slots.
struct PanelCommandRecord {
  std::vector<std::string> slots;
  const std::string& slot(std::size_t i) const {
    static const std::string kEmpty;
    return i < slots.size() ? slots[i] : kEmpty;
  }
  // The same texts, for code that sees Qt's `slots` macro.
  std::vector<std::string>& texts() { return slots; }
  const std::vector<std::string>& texts() const { return slots; }
};

// What the panel draws. The host calls these on the GUI thread; each call is
// one panel message of the contract.
class ITradePanel {
 public:
  virtual ~ITradePanel() = default;
  virtual void status(const PanelStatusRecord& r) = 0;            // 1124
  virtual void contractInfo(const PanelContractInfo& r) = 0;      // 1224
  virtual void positionList(const PanelListCommand& r) = 0;       // 1324
  virtual void orderList(const PanelListCommand& r) = 0;          // 1424
  virtual void listButton(const PanelListButton& r) = 0;          // 1425
  virtual void executionList(const PanelListCommand& r) = 0;      // 1524
  virtual void fundsView(const PanelTextView& r) = 0;             // 1624
  virtual void historyView(const PanelTextView& r) = 0;           // 1628
  virtual void historyLine(const PanelMessageLine& r) = 0;        // 1629
  virtual void passwordStatus(const PanelPasswordStatus& r) = 0;  // 1724
  // 1326: the realised profit of this login by currency (colour unused);
  // a panel without that line ignores it.
  virtual void realisedProfit(const PanelMessageLine&) {}
};

// What the panel sends to its host, on the GUI thread.
class ITradePanelHost {
 public:
  virtual ~ITradePanelHost() = default;
  virtual void panelTicket(const OrderTicket& ticket) = 0;                   // 1275
  virtual void panelCommand(PanelMsg msg, const PanelCommandRecord& r) = 0;  // every other panel message
};

}  // namespace velmora::desk

namespace velmora::desk {

// A panel that draws nothing: the host's panel until a real one is attached.
class NullTradePanel final : public ITradePanel {
 public:
  void status(const PanelStatusRecord&) override {}
  void contractInfo(const PanelContractInfo&) override {}
  void positionList(const PanelListCommand&) override {}
  void orderList(const PanelListCommand&) override {}
  void listButton(const PanelListButton&) override {}
  void executionList(const PanelListCommand&) override {}
  void fundsView(const PanelTextView&) override {}
  void historyView(const PanelTextView&) override {}
  void historyLine(const PanelMessageLine&) override {}
  void passwordStatus(const PanelPasswordStatus&) override {}
};

}  // namespace velmora::desk

#ifdef VELMORA_PANEL_CONTRACT_RESTORES_SLOTS
#pragma pop_macro("slots")
#undef VELMORA_PANEL_CONTRACT_RESTORES_SLOTS
#endif
