// The desk's order tables under load: a paged all-orders load of N rows
// (pages of 10, every page re-sends the whole list text to the panel as
// the panel contract asks) and one order-state reply on a full day table.
// Last line: desk_tables ms: NAME=MS ...
#include <benchmark/benchmark.h>

#include <cstdio>

#include <string>

#include "bench/summary_line.h"
#include "client/desk/trade_panel_host.h"
#include "client/desk/trading_desk.h"
#include "client/market/contract_store.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"

namespace {

using namespace velmora;

// The lookup returns nullptr for every connection and name, so the desk is never given a sender
// during these runs.
struct NoConnections : gateway::IConnectionLookup {
  std::shared_ptr<gateway::IMessageSender> lookup(int, const std::string&) const override { return nullptr; }
};

// Swallows every message the desk would show, so nothing blocks or prints while the tables are
// timed.
struct NoBox : shell::IMessageBox {
  void showMessage(const std::string&) override {}
};

// Members are built in declaration order, and later ones take references to earlier ones: the hub
// needs the loop, the host needs hub, panel, box and states, and the desk context needs nearly all
// of them. Reordering the fields would hand out references to members not yet constructed. The
// date callback returns the same day that pageOf writes into every row.
struct Desk {
  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  desk::NullTradePanel panel;
  NoBox box;
  gateway::ConnectionStates states;
  NoConnections lookup;
  desk::ReplySlots replySlots;
  desk::DeskBusyState busy;
  market::ContractStore store;
  desk::TradePanelHost host{hub, panel, box, states};
  desk::TradingDesk desk{desk::DeskContext{hub,
                                           box,
                                           lookup,
                                           states,
                                           replySlots,
                                           busy,
                                           store,
                                           host,
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           [] { return std::string("20261217"); },
                                           {}}};
  // Both connection states are set before registerHandlers, and each Desk registers its own
  // handlers, so every new Desk answers the hub sends below on its own.
  Desk() {
    states.trade = gateway::kLoggedIn;
    states.query = gateway::kLoggedIn;
    desk.registerHandlers();
  }
};

// Row i gets order number 100000 + i and a time of day from i % 86400 seconds; e.g. i = 3725 gives
// "01:02:05". Rows whose index is a multiple of 3 carry "S", the rest "F".
gateway::SubmittedOrdersPage pageOf(int first, int count) {
  gateway::SubmittedOrdersPage page;
  for (int i = first; i < first + count; ++i) {
    gateway::SubmittedOrdersResult r;
    int second = i % 86400;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    r.s = {"CLN6",  "原油2607(主力)",
           "NYMEX", std::to_string(100000 + i),
           "0",     "44.95",
           "1",     "20261217",
           time,    "44.95",
           "1.5",   "1",
           "1",     i % 3 == 0 ? "S" : "F"};
    page.items.push_back(std::move(r));
  }
  return page;
}

void BM_AllOrdersLoad(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<gateway::SubmittedOrdersPage> pages;
  // Pages of 10 rows each: 1000 rows give 100 pages, covering rows 0 to 999.
  for (int first = 0; first < rows; first += 10) pages.push_back(pageOf(first, 10));
  for (auto _ : state) {
    // A fresh desk per iteration, so its construction and handler registration are inside the
    // measured time along with the load.
    Desk d;
    d.hub.send(platform::Msg::AllOrdersQuery);
    for (const auto& p : pages) d.hub.send(platform::Msg::AllOrdersReply, p, 0, 10);
    // Reading the table size keeps the loaded rows observable.
    benchmark::DoNotOptimize(d.desk.tables().orders().size());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// Setup loads 100 rows, so order number "100050" in the reply below is row 50 of the table. Every
// iteration sends the same reply for that one row.
void BM_OrderStateReply(benchmark::State& state) {
  Desk d;
  d.hub.send(platform::Msg::AllOrdersQuery);
  for (int first = 0; first < 100; first += 10) d.hub.send(platform::Msg::AllOrdersReply, pageOf(first, 10), 0, 10);
  gateway::OrderInfo info{"", "1", "100050", "Filled", "1.5", "44.95", ""};
  for (auto _ : state) d.hub.send(platform::Msg::NewOrderReply, info);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_AllOrdersLoad)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderStateReply)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // After the table, prints each run's name with its milliseconds per iteration on one line.
  return velmora::bench::runWithSummaryLine(argc, argv, [](const auto& runs) {
    std::printf("desk_tables ms:");
    for (const auto& run : runs) {
      std::printf(" %s=%.3f", run.run_name.str().c_str(), velmora::bench::millisecondsPerIteration(run));
    }
    std::printf("\n");
  });
}
