#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/replenish/console_view.h"
#include "client/replenish/strategy_editor.h"

namespace velmora::cli {

// The replenishment console of the headless client: what the window would
// show becomes JSON lines through `print`:
//   {"console":{"running":0|1,"label":"未运行"|"正在运行"}}
//   {"customers":[{"account","nickname","strategyId","strategy"}...]}
//   {"customerOrder":{the order list's 13 columns by name}} per changed row
//   {"box":"..."}
// The strategy editor is not run here: the "strategy" commands edit the
// list directly. GUI thread, except showMessage.
class ConsoleAdminView final : public replenish::IConsoleView {
 public:
  using Print = std::function<void(const std::string&)>;
  explicit ConsoleAdminView(Print print) : m_print(std::move(print)) {}

  void showMessage(const std::string& text) override;
  void showRunning(bool running) override;
  void showCustomers(const std::vector<store::CustomerBinding>& bindings, bool keepTicks) override;
  void showStrategyChoices(const std::vector<replenish::StrategyChoice>&) override {}
  void showOrders(const std::vector<replenish::ConsoleOrderLine>& lines, std::size_t changed) override;
  void showHistory() override {}
  std::optional<std::vector<store::StrategyRow>> editStrategies(const std::vector<store::StrategyRow>&) override {
    return std::nullopt;
  }

 private:
  Print m_print;
};

// The editor's view in the headless client: the box text is kept for the
// command's answer; the exit question is answered Yes.
class CapturingEditorView final : public replenish::IStrategyEditorView {
 public:
  void showMessage(const std::string& text) override { box = text; }
  bool askYesNo(const std::string&) override { return true; }
  std::string box;
};

std::string customersJson(const std::vector<store::CustomerBinding>& bindings);
std::string strategiesJson(const std::vector<store::StrategyRow>& strategies);
std::string customerOrderJson(const replenish::ConsoleOrderLine& line);

}  // namespace velmora::cli
