#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/replenish/console_view.h"
#include "client/replenish/copy_dispatch.h"
#include "client/store/db_records.h"

namespace velmora::market {
class ContractStore;
}
namespace velmora::store {
class OrderDatabases;
}

namespace velmora::replenish {

inline constexpr const char* kNoStrategyName = "无策略";
inline constexpr const char* kNoStrategyId = "-1";
inline constexpr const char* kSelectCustomerText = "请选择用户！";
inline constexpr const char* kQueryDisconnectedText = "查询服务器已断开！不能进行查询操作！";
inline constexpr std::size_t kOrderListLimit = 100;
inline constexpr std::int64_t kDispatchMemorySeconds = 36000;

// Texts of the server's words as the console shows them.
std::string consoleStatusText(const std::string& status);
std::string consoleOrderTypeText(const std::string& type);
std::string consoleSideText(const std::string& side);
// The order time as a sortable number: blanks, ":" and "-" removed.
std::int64_t orderTimeKey(const std::string& ot);
// One row as the order list shows it; `decimals` is the contract's price
// precision.
ConsoleOrderLine consoleOrderLine(const store::UserOrderRow& row, int decimals);

// "Velmora补单系统": the operator's customers, their strategies and their
// orders; hands completely filled orders to the copy engine while it runs.
// Lives on the GUI thread for the life of the main window; every handler
// runs there.
class ReplenishConsole {
 public:
  struct Deps {
    IConsoleView& view;
    // The account's tables (DU, DS, DO); null or closed: nothing is loaded
    // or kept, and the console works on in memory.
    store::OrderDatabases* databases = nullptr;
    // Contract precision and the order-state list that stopping clears.
    market::ContractStore* contracts = nullptr;
    // The copy engine; null: nothing is copied.
    ICopyDispatch* copies = nullptr;
    // Sends "queryallclient@"; false when the proxy query connection is not
    // logged in (nothing sent).
    std::function<bool()> requestCustomerList;
    // Seconds since 1970; the system clock when empty.
    std::function<std::int64_t()> now;
  };

  explicit ReplenishConsole(Deps deps);
  // Runs close() when it has not run yet.
  ~ReplenishConsole();
  ReplenishConsole(const ReplenishConsole&) = delete;
  ReplenishConsole& operator=(const ReplenishConsole&) = delete;

  // Loads the strategies and bindings and fills the view.
  void init();
  // The copy engine, handed in when it exists; null drops it.
  void setCopyDispatch(ICopyDispatch* copies) { m_copies = copies; }

  // 11116 and 11115.
  void onCustomerList(const std::string& text);
  void onCustomerOrder(const store::UserOrderRow& report);

  // "更新客户列表": false (and a box) when the query connection is down.
  bool refreshCustomers();
  // "应用策略": `choice` indexes strategyChoices(); `ticked` the customer rows.
  // False when nothing was applied (a box said why, or no choice).
  bool applyStrategy(std::optional<std::size_t> choice, const std::vector<std::size_t>& ticked);
  // "策略管理": the editor through the view; false while running.
  bool manageStrategies();
  // Takes an edited strategy list (what the editor hands back on OK);
  // false while running.
  bool takeStrategies(std::vector<store::StrategyRow> strategies);
  // "开始运行" / "停止运行".
  void toggleRunning();
  // False (and a box saying why) when the copy engine cannot start now.
  bool start();
  void stop();
  // Why "开始运行" would be refused now, or nothing.
  std::optional<std::string> startRefusal() const;
  // "查询历史订单".
  void showHistory() { m_view.showHistory(); }
  // Timer 1 (every 20 minutes): forgets dispatched fills older than 10 hours.
  void expireDispatchedFills();
  // With the main window: stops the copy workers, then stores the bindings,
  // the strategies and the listed orders. Once. (Strategy and binding edits
  // are already stored when they are made.)
  void close();

  bool running() const { return m_running; }
  const std::vector<store::CustomerBinding>& bindings() const { return m_bindings; }
  const std::vector<store::StrategyRow>& strategies() const { return m_strategies; }
  const std::vector<store::UserOrderRow>& orders() const { return m_orders; }
  const std::vector<StrategyChoice>& strategyChoices() const { return m_choices; }
  const std::map<std::string, std::int64_t>& dispatchedFills() const { return m_dispatched; }
  std::vector<ConsoleOrderLine> orderLines() const;

 private:
  std::int64_t now() const;
  int decimalsFor(const std::string& code) const;
  void fillChoices();
  void refreshBindingNames();
  void saveBindings();
  void saveStrategies();
  void pruneOrders();
  void dispatchIfFilled(const store::UserOrderRow& row);

  IConsoleView& m_view;
  store::OrderDatabases* m_databases;
  market::ContractStore* m_contracts;
  ICopyDispatch* m_copies;
  std::function<bool()> m_requestCustomerList;
  std::function<std::int64_t()> m_now;

  std::vector<store::CustomerBinding> m_bindings;
  std::vector<store::StrategyRow> m_strategies;
  std::vector<StrategyChoice> m_choices;
  std::vector<store::UserOrderRow> m_orders;
  std::map<std::string, std::int64_t> m_dispatched;
  bool m_running = false;
  bool m_closed = false;
};

}  // namespace velmora::replenish
