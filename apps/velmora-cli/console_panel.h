#pragma once

#include <functional>
#include <string>

#include "client/desk/trade_panel_contract.h"

namespace velmora::cli {

// The trading panel of the headless client: every panel message becomes one
// JSON line, {"panel":N,...} with the record's fields. GUI thread.
class ConsolePanel final : public desk::ITradePanel {
 public:
  using Print = std::function<void(const std::string&)>;
  explicit ConsolePanel(Print print) : m_print(std::move(print)) {}

  void status(const desk::PanelStatusRecord& r) override;
  void contractInfo(const desk::PanelContractInfo& r) override;
  void positionList(const desk::PanelListCommand& r) override;
  void orderList(const desk::PanelListCommand& r) override;
  void listButton(const desk::PanelListButton& r) override;
  void executionList(const desk::PanelListCommand& r) override;
  void fundsView(const desk::PanelTextView& r) override;
  void historyView(const desk::PanelTextView& r) override;
  void historyLine(const desk::PanelMessageLine& r) override;
  void passwordStatus(const desk::PanelPasswordStatus& r) override;
  void realisedProfit(const desk::PanelMessageLine& r) override;

 private:
  Print m_print;
};

// {"box":"<text>","caption":"Velmora"}
std::string boxJson(const std::string& text);

}  // namespace velmora::cli
