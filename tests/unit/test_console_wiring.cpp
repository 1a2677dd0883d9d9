// The console plugged into the main window: made at createConsole, fed by
// 11115 and 11116 through the hub, toggled by the caption tab, and closed
// (workers stopped, tables written) when the wiring goes.
#include <gtest/gtest.h>

#include "client/market/contract_store.h"
#include "client/shell/console_wiring.h"
#include "client/store/order_databases.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/quiet_main_view.h"
#include "tests/support/temp_dir.h"

using namespace velmora;

namespace {

// Records only how many customers and order lines were last shown, and declines every strategy
// edit.
struct CountingConsoleView final : replenish::IConsoleView {
  void showMessage(const std::string&) override {}
  void showRunning(bool) override {}
  void showCustomers(const std::vector<store::CustomerBinding>& b, bool) override { customers = b.size(); }
  void showStrategyChoices(const std::vector<replenish::StrategyChoice>&) override {}
  void showOrders(const std::vector<replenish::ConsoleOrderLine>& l, std::size_t) override { orders = l.size(); }
  void showHistory() override {}
  std::optional<std::vector<store::StrategyRow>> editStrategies(const std::vector<store::StrategyRow>&) override {
    return std::nullopt;
  }
  std::size_t customers = 0;
  std::size_t orders = 0;
};

// Finds no sender for any connection.
struct NoConnections final : gateway::IConnectionLookup {
  std::shared_ptr<gateway::IMessageSender> lookup(int, const std::string&) const override { return nullptr; }
};

// Counts copy dispatches and worker stops, and never refuses a start.
struct CountingCopies final : replenish::ICopyDispatch {
  void dispatch(const store::UserOrderRow&, const std::vector<store::CustomerBinding>&,
                const std::vector<store::StrategyRow>&) override {
    ++fills;
  }
  void stopWorkers() override { ++stops; }
  std::optional<std::string> startRefusal() const override { return std::nullopt; }
  int fills = 0;
  int stops = 0;
};

TEST(ConsoleWiring, MadeAtCreateConsoleFedThroughTheHubAndClosedWithTheWiring) {
  velmora::testing::TempDir dir;
  platform::PlainLoopDispatcher loop;
  platform::Hub hub(loop);
  gateway::ConnectionStates states;
  velmora::testing::QuietMainView mainView;
  shell::CKavendoDlg dialog({hub, mainView, shell::InstallPaths::fromRoot(dir.path()), states, {}, {}});
  store::OrderDatabases databases;
  // The order databases are opened in the temporary folder with a 32-character key.
  ASSERT_TRUE(databases.open(dir.path(), std::string(32, 'b')));
  market::ContractStore contracts;
  NoConnections lookup;
  CountingConsoleView view;
  CountingCopies copies;
  int made = 0;
  int toggles = 0;
  {
    // The first callback hands out the counting view and counts how many consoles were made; the
    // second counts toggles.
    shell::ConsoleWiring wiring(dialog, databases, contracts, lookup, states,
                                {[&]() -> replenish::IConsoleView& {
                                   ++made;
                                   return view;
                                 },
                                 [&] { ++toggles; },
                                 {}});
    wiring.setCopyDispatch(&copies);
    // Before createConsole there is no console, so the toggle callback is not reached.
    dialog.hooks().toggleConsole();  // nothing to show before the login
    EXPECT_EQ(toggles, 0);
    dialog.hooks().createConsole();
    ASSERT_NE(wiring.console(), nullptr);
    EXPECT_EQ(made, 1);
    dialog.hooks().toggleConsole();
    EXPECT_EQ(toggles, 1);

    // Two bracketed entries become two customer bindings.
    hub.send(platform::Msg::CustomerList, gateway::CustomerListText{"[李四#李四][王五#王五]"});
    EXPECT_EQ(view.customers, 2u);
    // The console is started before the order arrives; that order then reaches both the view and
    // the copy dispatch.
    wiring.console()->start();
    hub.send(platform::Msg::CustomerOrder, store::UserOrderRow{"李四", "1", "2", "", "9", "10", "Filled", "MKT", "BUY",
                                                               "2026-12-17 10:00:00", "GCQ6", "2", "0"});
    EXPECT_EQ(view.orders, 1u);
    EXPECT_EQ(copies.fills, 1);
  }
  // Leaving the scope destroys the wiring, which stops the copy workers exactly once.
  EXPECT_EQ(copies.stops, 1);
  // The handlers went with the wiring.
  hub.send(platform::Msg::CustomerList, gateway::CustomerListText{"[甲#甲]"});
  // The count stays at 2 because the handlers no longer receive hub messages.
  EXPECT_EQ(view.customers, 2u);
  std::vector<store::CustomerBinding> stored;
  // The two customers from the list were written to the users table and are still there.
  ASSERT_TRUE(databases.users()->SelectAll(stored, "", true, -1, 0));
  EXPECT_EQ(stored.size(), 2u);
  hub.close();
}

}  // namespace
