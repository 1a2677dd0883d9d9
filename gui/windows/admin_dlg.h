#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "client/replenish/console_view.h"
#include "client/replenish/copy_caps.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace velmora::replenish {
class ReplenishConsole;
}
namespace velmora::store {
class CDBOrder;
}

namespace velmora::ui {

class CSearchOrderDlg;

// "Velmora补单系统": the replenishment console's window, a thin view over
// ReplenishConsole. Created hidden; closing it only hides it. The order
// list is the first tab of a tab widget that further panels can join.
// GUI thread, except showMessage.
class CAdminDlg final : public QWidget, public replenish::IConsoleView {
  Q_OBJECT
 public:
  static constexpr int kMinimumWidth = 630;
  static constexpr int kMinimumHeight = 420;

  // `orders` (may be null) feeds the history dialog; `boardNames` lists the
  // boards the strategy editor offers.
  CAdminDlg(store::CDBOrder* orders, std::function<std::vector<std::string>()> boardNames, QWidget* parent = nullptr);
  ~CAdminDlg() override;
  // The contract's price decimals by code, for the history's prices as drawn.
  void setPriceDecimals(std::function<int(const std::string& code)> decimals);

  // The core the buttons drive; null disconnects them.
  void setConsole(replenish::ReplenishConsole* console) { m_console = console; }
  // What "开始运行" offers when the copy ledger's file could not be read.
  struct LedgerRecovery {
    std::function<bool()> locked;
    std::function<bool(const std::string& oldPassword)> unlock;
    std::function<bool()> renew;
  };
  void setLedgerRecovery(LedgerRecovery recovery) { m_recovery = std::move(recovery); }
  // The bound the strategy editor keeps on a strategy's multiple ([copy] MaxMultiple).
  void setMaxMultiple(long long bound) { m_maxMultiple = bound; }
  // Adds a panel as a further tab beside the order list.
  void addPanel(QWidget* panel, const QString& title);

  // IConsoleView
  void showMessage(const std::string& text) override;
  void showRunning(bool running) override;
  void showCustomers(const std::vector<store::CustomerBinding>& bindings, bool keepTicks) override;
  void showStrategyChoices(const std::vector<replenish::StrategyChoice>& choices) override;
  void showOrders(const std::vector<replenish::ConsoleOrderLine>& lines, std::size_t changed) override;
  void showHistory() override;
  std::optional<std::vector<store::StrategyRow>> editStrategies(
      const std::vector<store::StrategyRow>& strategies) override;

  QPushButton* refreshButton() const { return m_refresh; }
  QPushButton* runButton() const { return m_run; }
  QLabel* runLabel() const { return m_runLabel; }
  QPushButton* historyButton() const { return m_history; }
  QPushButton* manageButton() const { return m_manage; }
  QPushButton* applyButton() const { return m_apply; }
  QComboBox* strategySelector() const { return m_selector; }
  QTableWidget* customerList() const { return m_customers; }
  QTableWidget* orderList() const { return m_orders; }
  QTabWidget* tabs() const { return m_tabs; }
  CSearchOrderDlg* historyDialog() const { return m_historyDialog; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutControls();
  void applyStrategy();
  void toggleRunning();

  std::function<std::vector<std::string>()> m_boardNames;
  replenish::ReplenishConsole* m_console = nullptr;
  LedgerRecovery m_recovery;
  long long m_maxMultiple = replenish::kDefaultMaxMultiple;
  QPushButton* m_refresh = nullptr;
  QPushButton* m_run = nullptr;
  QLabel* m_runLabel = nullptr;
  QPushButton* m_history = nullptr;
  QTableWidget* m_customers = nullptr;
  QPushButton* m_manage = nullptr;
  QLabel* m_selectorLabel = nullptr;
  QComboBox* m_selector = nullptr;
  QPushButton* m_apply = nullptr;
  QTabWidget* m_tabs = nullptr;
  QTableWidget* m_orders = nullptr;
  CSearchOrderDlg* m_historyDialog = nullptr;
};

}  // namespace velmora::ui
