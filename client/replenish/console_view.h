#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/i_message_box.h"
#include "client/store/db_records.h"

namespace velmora::replenish {

enum class CellColour { Black, Red, Green };

// One row of the console's order list as shown: the 13 column texts and the
// colours of the side (4) and status (8) cells; every other cell is black.
struct ConsoleOrderLine {
  static constexpr std::size_t kColumns = 13;
  std::array<std::string, kColumns> cells;
  CellColour sideColour = CellColour::Black;
  CellColour statusColour = CellColour::Black;

  bool operator==(const ConsoleOrderLine&) const = default;
};

// An item of the strategy selector: "无策略" with id -1 first.
struct StrategyChoice {
  int id = -1;
  std::string name;

  bool operator==(const StrategyChoice&) const = default;
};

// The console window as its core drives it ("Velmora补单系统"). The Qt
// window implements it, the headless client prints JSON lines, the tests
// record. GUI thread only, except showMessage.
class IConsoleView : public shell::IMessageBox {
 public:
  // Label "未运行"/"正在运行", the start/stop button's text, and whether
  // "策略管理" and "应用策略" can be pressed (not while running).
  virtual void showRunning(bool running) = 0;
  // The customer list: one row per binding (account, nickname, strategy
  // name; the id as the row's value). `keepTicks` false clears every tick.
  virtual void showCustomers(const std::vector<store::CustomerBinding>& bindings, bool keepTicks) = 0;
  // The strategy selector, its first item selected.
  virtual void showStrategyChoices(const std::vector<StrategyChoice>& choices) = 0;
  // The whole order list, newest first; `changed` is the row the last
  // report touched: an index into `lines`, or lines.size() when that row
  // was pruned at once (a finished report older than every listed row).
  virtual void showOrders(const std::vector<ConsoleOrderLine>& lines, std::size_t changed) = 0;
  // "查询历史订单": shows the history dialog on top.
  virtual void showHistory() = 0;
  // Runs the strategy editor modally on `strategies`; the edited list when
  // the operator saved, nothing otherwise.
  virtual std::optional<std::vector<store::StrategyRow>> editStrategies(
      const std::vector<store::StrategyRow>& strategies) = 0;
};

}  // namespace velmora::replenish
