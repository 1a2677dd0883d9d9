// The sandbox's market data and depth servers: contract lists, quote pushes
// in both framings, depth pushes, pausing and setting prices.
#include <gtest/gtest.h>

#include "tests/integration/test_sandbox_wire.h"

namespace velmora::testing::wire {
namespace {

// SetUp logs demo in at the gateway once. connect() opens a server connection and at once sends
// the re-login built from that login's mark.
class SandboxMarket : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp stops the test before its body runs.
  void SetUp() override {
    ASSERT_TRUE(run.started);
    login = gatewayLogin(run.ports.gateway, "demo", "demo123");
  }
  std::unique_ptr<WireClient> connect(int port) {
    auto c = std::make_unique<WireClient>(port);
    c->send(reloginText("demo", "demo123", login));
    return c;
  }
  SandboxRun run{"", 20};
  Login login;
};

TEST_F(SandboxMarket, CaretFramedMarketSendsListThenQuotes) {
  auto cl = connect(run.ports.market.at("CL"));
  // Four frames means the login answer, the contract list and at least two quote frames.
  ASSERT_TRUE(eventually([&] {
    cl->pump(5ms);
    return cl->frames().size() >= 4;
  }));
  auto frames = cl->frames();
  EXPECT_EQ(frames[0], "loginresult@status:1#name:demo#@");
  EXPECT_EQ(frames[1],
            "[contractlist|CL|原油-NYMEX][CLN6|原油2607(主力)|300|NYMEX][CLQ6|原油2608|200|NYMEX]"
            "[CLU6|原油2609|100|NYMEX]");
  // Every quote piece is "[CODE][key=value]@" with a known code and key.
  const std::regex piece(
      R"(\[(CLN6|CLQ6|CLU6)\]\[(lP|bP|aP|bS|aS|volume|highPrice|lowPrice|openPrice|closePrice|startTime|stopTime)=[0-9.:]+\]@)");
  bool full = false;
  // Every well-formed quote piece is removed from each quote frame, so any text left over is a
  // malformed piece.
  for (std::size_t i = 2; i < frames.size(); ++i) {
    std::string rest = std::regex_replace(frames[i], piece, "");
    EXPECT_EQ(rest, "") << frames[i];
    // full records whether the frames already in hand carried the CLN6 start time.
    full = full || frames[i].find("[CLN6][startTime=06:00:00]@") != std::string::npos;
  }
  // This check passes as soon as a close price is pushed, or at once if full was already set.
  EXPECT_TRUE(eventually([&] {
    cl->pump(5ms);
    for (const auto& f : cl->frames()) {
      if (f.find("[closePrice=") != std::string::npos) return true;
    }
    return full;
  }));
}

TEST_F(SandboxMarket, HashFramedMarketEndsEveryMessageWithHashAt) {
  auto gc = connect(run.ports.market.at("GC"));
  ASSERT_TRUE(gc->waitFor("[GCQ6][lP="));
  // "#@[GCQ6]" only shows up where one message ends and the next push begins, so it proves at
  // least two messages.
  ASSERT_TRUE(gc->waitFor("#@[GCQ6]"));  // at least two pushes
  EXPECT_EQ(gc->bytes().find("^^"), std::string::npos);
  EXPECT_TRUE(gc->text().starts_with(
      "loginresult@status:1#name:demo#@[contractlist|GC|黄金-COMEX][GCQ6|黄金2608(主力)|300|COMEX]"));
  // "]@#@" is a quote piece closed by the message end mark of this framing.
  EXPECT_TRUE(gc->waitFor("]@#@"));
}

TEST_F(SandboxMarket, PausedQuotesMoveOnlyWhenAPriceIsSet) {
  auto cl = connect(run.ports.market.at("CL"));
  auto depth = connect(run.ports.depth.at("CL"));
  ASSERT_TRUE(cl->waitFor("[CLN6][lP="));
  ASSERT_TRUE(depth->waitFor("[4][1][2]"));
  ASSERT_EQ(run.sandbox.admin("pause-quotes"), "ok");
  // Pushes already in flight are drained before clearing, so the silence check sees only what
  // comes after the pause.
  cl->pump(60ms);  // what was already under way
  cl->clear();
  depth->clear();
  EXPECT_TRUE(cl->silentFor(100ms));

  ASSERT_EQ(run.sandbox.admin("price CLN6 50.00"), "ok CLN6 50.00");
  ASSERT_TRUE(cl->waitFor("[CLN6][volume="));
  // Setting CLN6 to 50.00 pushes a last price of 50.00 with bid and ask one cent either side. CLQ6
  // stays silent because only the priced contract moves while paused.
  EXPECT_NE(cl->text().find("[CLN6][lP=50.00]@[CLN6][bP=49.99]@[CLN6][aP=50.01]@"), std::string::npos);
  EXPECT_EQ(cl->text().find("[CLQ6]"), std::string::npos);

  // Depth: five levels a side around the same prices, best first.
  ASSERT_TRUE(depth->waitFor("[4][1][2]"));
  const std::string book = depth->frames().back();
  // The groups are the level digit, the side (1 for bid, 2 for ask), the price and the size.
  const std::regex level(R"(\[(\d)\]\[1\]\[(1|2)\]\[(\d+\.\d\d)\]\[(\d+)\]@)");
  std::vector<std::string> bids;
  std::vector<std::string> asks;
  for (std::sregex_iterator it(book.begin(), book.end(), level), end; it != end; ++it) {
    ((*it)[2] == "1" ? bids : asks).push_back((*it)[3]);
  }
  // Bids step down from 49.99 and asks step up from 50.01 in cents, best first, five levels each.
  EXPECT_EQ(bids, (std::vector<std::string>{"49.99", "49.98", "49.97", "49.96", "49.95"}));
  EXPECT_EQ(asks, (std::vector<std::string>{"50.01", "50.02", "50.03", "50.04", "50.05"}));

  ASSERT_EQ(run.sandbox.admin("resume-quotes"), "ok");
  EXPECT_TRUE(cl->waitFor("[CLQ6][lP="));
}

TEST(SandboxSeed, SameSeedGivesTheSamePriceWalk) {
  // Each walk builds a sandbox directly with a fixed seed and a one-hour quote interval. The 20
  // admin "step" calls therefore drive the prices. Frame 2, the first after the login answer and
  // the contract list, holds the walked quotes.
  auto walk = [](std::uint64_t seed) {
    sandbox::Options o;
    o.gatewayPort = o.adminPort = o.basePort = 0;
    o.seed = seed;
    o.seeded = true;
    o.quoteIntervalMs = 3600000;
    o.simIntervalMs = 0;
    sandbox::Sandbox s;
    EXPECT_TRUE(s.start(o));
    for (int i = 0; i < 20; ++i) s.admin("step");
    Login login = gatewayLogin(s.ports().gateway, "demo", "demo123");
    WireClient fec(s.ports().market.at("FEC"));
    fec.send(reloginText("demo", "demo123", login));
    EXPECT_TRUE(eventually([&] {
      fec.pump(5ms);
      return fec.frames().size() >= 3;
    }));
    return fec.frames().at(2);
  };
  std::string a = walk(7);
  EXPECT_EQ(a, walk(7));
  EXPECT_NE(a, walk(8));
}

}  // namespace
}  // namespace velmora::testing::wire
