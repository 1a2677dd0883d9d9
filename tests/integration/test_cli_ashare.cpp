// The headless client's A股 board against the sandbox's HTTP services: the
// list arrives after login (empty first), "poll" sets the polled codes and
// their quotes arrive as 11108 from connection 0; K-data and the calendar
// answer on stdin.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "sandbox/sandbox.h"
#include "tests/integration/http_services_support.h"
#include "tests/support/eventually.h"
#include "tests/support/line_streams.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Starts a seeded sandbox with every port set to 0. It then builds an install root whose
// bin/Config.ini holds the service URLs, the container key and a quote-only server entry. The
// client runs on a thread that the test itself starts.
class CliAShareBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Options options;
    options.gatewayPort = 0;
    options.adminPort = 0;
    options.basePort = 0;
    options.httpPort = 0;
    // A fixed seed, since the test below expects exact counts and dates from the sandbox.
    options.seed = 5;
    options.seeded = true;
    options.simIntervalMs = 0;
    options.servicePassphrase = kServicePassphrase;
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    std::filesystem::create_directories(m_root.path() + "/bin");
    std::filesystem::create_directories(m_root.path() + "/usr");
    // The services part is written in a scratch folder and read back as text, so more keys can be
    // appended before it lands in bin/Config.ini. The appended ContainerKey therefore falls in the
    // [security] section, the last one that text opens.
    TempDir scratch;
    writeServiceConfig(scratch, "http://127.0.0.1:" + std::to_string(m_sandbox.ports().http));
    std::string services = scratch.read("Config.ini");
    m_root.write("bin/Config.ini", services + "ContainerKey=" + std::string(kTestKeyHex) +
                                       "\n[login]\nQuoteOnlyServer=127.0.0.1:" +
                                       std::to_string(m_sandbox.ports().gateway) + ":QX27PLWNTA4K\n");
  }
  void TearDown() override {
    // Only a started client is stopped: quit is queued, the feed is closed to end the client's
    // stdin, and the thread is joined before the sandbox stops.
    if (m_client.joinable()) {
      m_in.push("quit");
      m_in.close();
      m_client.join();
    }
    m_sandbox.stop();
  }
  bool sawLine(const std::string& text) {
    return eventually([&] { return m_out.contains(text); }, 15s);
  }
  int countLines(const std::string& text) {
    int n = 0;
    // Counts output lines that contain the text anywhere, not lines equal to it.
    for (const auto& line : m_out.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  sandbox::Sandbox m_sandbox;
  TempDir m_root;
  LineFeed m_in;
  LineSink m_out;
  LineSink m_err;
  std::thread m_client;
};

TEST_F(CliAShareBoard, ListFillsAndPolledQuotesArrive) {
  m_client = std::thread([this] {
    cli::runCli({"--root", m_root.path(), "--quote-only"}, m_in.stream(), m_out.stream(), m_err.stream());
  });
  ASSERT_TRUE(sawLine(R"({"msg":11121,"count":0,"items":[]})"));
  ASSERT_TRUE(sawLine(R"({"msg":11121,"count":4000,"items":[{"index":"4000","code":"600000",)"));
  m_in.push("poll 600000,600001,000001");
  // The reply's codes field counts the codes given: 600000, 600001 and 000001 make "3".
  ASSERT_TRUE(sawLine(R"({"cmd":"poll","result":0,"codes":"3"})"));
  ASSERT_TRUE(sawLine(R"("connection":0,"quote":{"stamp":)"));
  // Each polled code must show up in at least one quote line within ten seconds.
  EXPECT_TRUE(eventually([&] { return countLines(R"("code":"000001")") >= 1; }, 10s));
  // Timer 2 fetches the same set again every three seconds.
  EXPECT_TRUE(eventually([&] { return countLines(R"("code":"600001","name")") >= 2; }, 10s));

  m_in.push("kdata 600000 0 5 20160801 20160815");
  ASSERT_TRUE(sawLine(R"({"cmd":"kdata","result":5,"period":"0","bars":[{"seq":0,"key":"20160809",)"));
  m_in.push("marketday 20161003 ASHARE");
  ASSERT_TRUE(sawLine(R"({"cmd":"marketday","result":0})"));
  m_in.push("tradingdays 20160815 2");
  ASSERT_TRUE(sawLine(R"({"cmd":"tradingdays","result":2,"dates":["2016-08-12","2016-08-11"],"earliest":"20160811"})"));
  // poll with no codes gets the usage error line.
  m_in.push("poll");
  ASSERT_TRUE(sawLine(R"({"error":"usage: poll CODE[,CODE...]"})"));
}

}  // namespace
}  // namespace velmora::testing
