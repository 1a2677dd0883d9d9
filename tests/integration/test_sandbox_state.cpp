// What the sandbox keeps across a restart (state folder), and its command line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "sandbox/options.h"
#include "tests/integration/test_sandbox_wire.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing::wire {
namespace {

// Clears first so an older reply can't be returned; pumps until at least one whole frame has
// arrived and returns its payload, or "" when none did, in which case the EXPECT has already
// recorded the failure.
std::string frameAnswer(WireClient& query, const std::string& request) {
  query.clear();
  query.send(request);
  EXPECT_TRUE(eventually([&] {
    query.pump(2ms);
    return !query.frames().empty();
  }));
  return query.frames().empty() ? std::string() : query.frames().front();
}

// The first sandbox lives in the inner block, so it is destroyed before the files are checked and
// the second one starts from what it left behind.
TEST(SandboxState, OrdersPositionsFundsAndPricesSurviveARestart) {
  TempDir dir;
  std::string positions;
  std::string summary;
  std::string working;
  std::string workingId;
  {
    SandboxRun run(dir.path());
    // Setting the price before any order makes the market fill happen at a known quote.
    run.sandbox.admin("price SIN6 18.500");
    Login login = gatewayLogin(run.ports.gateway, "demo", "demo123");
    auto trade = assigned(run.ports.trade, "demo", "demo123", login);
    auto query = assigned(run.ports.query, "demo", "demo123", login);
    trade->send("neworder@SIN6||2|B|M|1|");
    ASSERT_TRUE(trade->waitFor("st:Filled"));
    // A buy limit at 17.000, well under the 18.500 quote, stays working and is the order carried
    // over the restart.
    trade->send("neworder@SIN6|17.000|1|B|L|2|");
    ASSERT_TRUE(trade->waitFor("cid:2#"));
    ASSERT_TRUE(trade->waitFor("st:Submitted"));
    workingId = tagValue(orderInfos(trade->text()).back(), "oid");
    // Moving the price after the fills changes the last price that the summary reports.
    run.sandbox.admin("price SIN6 18.600");
    positions = frameAnswer(*query, "queryposition@");
    summary = frameAnswer(*query, "querysummary@");
    working = frameAnswer(*query, "querystateorders@2#1#");
  }
  // The mask keeps only the permission bits; 0600 means only the owner may read and write each
  // file.
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("state.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir.file("accounts.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  SandboxRun again(dir.path());
  Login login = gatewayLogin(again.ports.gateway, "demo", "demo123");
  auto query = assigned(again.ports.query, "demo", "demo123", login);
  EXPECT_EQ(frameAnswer(*query, "queryposition@"), positions);
  EXPECT_EQ(frameAnswer(*query, "querysummary@"), summary);  // same cash, same last price
  EXPECT_EQ(frameAnswer(*query, "querystateorders@2#1#"), working);
  // The kept order's id sits between '#' marks in the working-orders reply.
  EXPECT_NE(working.find("#" + workingId + "#"), std::string::npos);

  // The kept working order is still live: it can be cancelled, and new
  // orders get new ids.
  auto trade = assigned(again.ports.trade, "demo", "demo123", login);
  trade->send("cancleorder@" + workingId);
  // The amount is printed with three decimals here, like SIN6 prices, against two for CLN6 in the
  // trading tests.
  EXPECT_TRUE(trade->waitFor("oid:" + workingId + "#ps:0.000#st:Cancelled"));
  trade->send("neworder@SIN6||1|S|M|3|");
  ASSERT_TRUE(trade->waitFor("cid:3#"));
  // A new id larger than the kept one shows the id counter was restored, so ids are not reused.
  EXPECT_GT(std::stol(tagValue(orderInfos(trade->text()).back(), "oid")), std::stol(workingId));
}

// A state file that does not parse stops the start: the error names the file, the sandbox is not
// running, and the file keeps its bytes.
TEST(SandboxState, DamagedStateFileStopsTheStartWithAReason) {
  TempDir dir;
  dir.write("state.json", "{not json");
  sandbox::Options o;
  o.stateDir = dir.path();
  // Port 0 lets the system choose free ports.
  o.gatewayPort = o.adminPort = o.basePort = 0;
  sandbox::Sandbox s;
  std::string error;
  EXPECT_FALSE(s.start(o, &error));
  EXPECT_NE(error.find("state.json"), std::string::npos) << error;
  EXPECT_FALSE(s.running());
  EXPECT_EQ(dir.read("state.json"), "{not json");  // left for the user to look at
}

// Arguments are given without a program name; both "--flag value" and "--flag=value" are accepted,
// and --seed also sets seeded.
TEST(SandboxCommandLine, FlagsAndTheirErrors) {
  auto ok = sandbox::parseCommandLine({"--state-dir", "/x", "--gateway-port=0", "--admin-port", "1", "--base-port", "0",
                                       "--seed", "9", "--quote-interval-ms", "20", "--sim-interval-ms", "0",
                                       "--print-ports"});
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.options.stateDir, "/x");
  EXPECT_EQ(ok.options.gatewayPort, 0);
  EXPECT_EQ(ok.options.adminPort, 1);
  EXPECT_EQ(ok.options.basePort, 0);
  EXPECT_TRUE(ok.options.seeded);
  EXPECT_EQ(ok.options.seed, 9u);
  EXPECT_EQ(ok.options.quoteIntervalMs, 20);
  // A simulation interval of 0 is accepted, while a quote interval of 5 is in the rejected list
  // below and 20 is accepted.
  EXPECT_EQ(ok.options.simIntervalMs, 0);
  EXPECT_TRUE(sandbox::parseCommandLine({"--no-state"}).options.stateDir.empty());
  EXPECT_TRUE(sandbox::parseCommandLine({"--help"}).help);

  // Each rejected case: a port above 65535, --seed with no value, a too-short quote interval, an
  // unknown flag, a base port of 65530, and an empty state dir (an empty stateDir comes only from
  // --no-state).
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--gateway-port", "70000"},
                                                                                   {"--seed"},
                                                                                   {"--quote-interval-ms", "5"},
                                                                                   {"--what"},
                                                                                   {"--base-port", "65530"},
                                                                                   {"--state-dir", ""}}) {
    // Streaming the first argument names the failing case.
    EXPECT_NE(sandbox::parseCommandLine(bad).error, "") << bad.front();
  }
  std::string help = sandbox::helpText();
  // The help text must mention every flag, including --accounts and --quote-only-range, which are
  // not parsed above.
  for (const char* flag :
       {"--state-dir", "--no-state", "--accounts", "--gateway-port", "--admin-port", "--base-port", "--seed",
        "--quote-interval-ms", "--sim-interval-ms", "--quote-only-range", "--print-ports"}) {
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace velmora::testing::wire
