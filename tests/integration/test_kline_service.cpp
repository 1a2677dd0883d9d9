/*
 * Runs the K-line service client against a sandbox's kline port. Day bars over a range come back
 * without weekend days and without the day passed as today, and a repeated request returns equal
 * bars. Minute bars for every period load, have keys in non-decreasing order and echo the period
 * in the header. An unknown operation or contract returns empty text, and an unreachable endpoint
 * gives no bars and the NoData state.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/market/kline_soap/kline_service_client.h"
#include "sandbox/sandbox.h"
#include "tests/integration/test_sandbox_wire.h"

using namespace velmora;
using market::KLineLoadState;
using market::KLineServiceClient;

namespace {

// The endpoint uses the sandbox's kline port with the /server.cgi path.
std::string endpointOf(const velmora::testing::wire::SandboxRun& run) {
  return "http://127.0.0.1:" + std::to_string(run.ports.kline) + "/server.cgi";
}

TEST(KLineService, DayBarsOfASandboxContractSkipWeekendsAndToday) {
  velmora::testing::wire::SandboxRun run;
  ASSERT_TRUE(run.started);
  KLineServiceClient client(endpointOf(run));
  KLineLoadState state = KLineLoadState::Idle;
  // 2026-12-01 is a Tuesday; 5, 6, 12 and 13 are weekend days.
  market::BarList bars =
      client.fetchDayBars(market::kLineContractKey("CL", "CLN6", "原油"), 20261201, 20261214, "20261214", state);
  EXPECT_EQ(state, KLineLoadState::Loaded);
  std::vector<std::string> keys;
  for (const auto& b : bars.bars) keys.push_back(b.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"20261201", "20261202", "20261203", "20261204", "20261207", "20261208",
                                            "20261209", "20261210", "20261211"}));
  // The same request gives the same history.
  KLineLoadState again = KLineLoadState::Idle;
  EXPECT_EQ(client.fetchDayBars(market::kLineContractKey("CL", "CLN6", "原油"), 20261201, 20261214, "20261214", again),
            bars);
}

TEST(KLineService, MinuteBarsCoverTheSessionInOrderForEveryPeriod) {
  velmora::testing::wire::SandboxRun run;
  ASSERT_TRUE(run.started);
  KLineServiceClient client(endpointOf(run));
  for (int period : {1, 3, 5, 15, 30, 60, -100}) {
    KLineLoadState state = KLineLoadState::Idle;
    // The range covers two days and minutes 0 through 24 * 60 - 1, the whole day, for every
    // period, including -100.
    market::KLineRange range{20261210, 20261211, 0, 24 * 60 - 1};
    market::BarList bars = client.fetchMinuteBars(period, range, market::kLineContractKey("GC", "GCQ6", "黄金"), state);
    ASSERT_EQ(state, KLineLoadState::Loaded) << period;
    ASSERT_GT(bars.count(), 10u) << period;
    // Keys must not decrease across the day boundary either.
    for (std::size_t i = 1; i < bars.count(); ++i) ASSERT_LE(bars.bars[i - 1].key, bars.bars[i].key) << period;
    EXPECT_EQ(bars.header[2], std::to_string(period));
  }
}

TEST(KLineService, NoOperationUnknownContractsAndADeadServiceGiveNoData) {
  velmora::testing::wire::SandboxRun run;
  ASSERT_TRUE(run.started);
  KLineServiceClient client(endpointOf(run));
  // Operation 10 on a known contract and operation 0 on an unknown contract both return empty
  // text.
  EXPECT_EQ(client.call(10, 20261201, 20261210, "CL@CLN6@原油"), "");
  EXPECT_EQ(client.call(0, 20261201, 20261210, "CL@NOPE@原油"), "");
  KLineLoadState state = KLineLoadState::Idle;
  // Nothing is expected to listen on this port, so the fetch fails, returns zero bars and leaves
  // the state at NoData.
  KLineServiceClient dead("http://127.0.0.1:9/server.cgi");
  EXPECT_EQ(dead.fetchDayBars("CL@CLN6@原油", 20261201, 20261210, "", state).count(), 0u);
  EXPECT_EQ(state, KLineLoadState::NoData);
}

}  // namespace
