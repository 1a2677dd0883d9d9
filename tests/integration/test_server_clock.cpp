// The server clock end to end: the client's clock starts the real Horavel,
// which asks the sandbox's SOAP time service and answers through the window
// registry.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "client/deploy/server_clock.h"
#include "client/foundation/server_clock_offset.h"
#include "platform/horavel_protocol.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "platform/window_registry.h"
#include "sandbox/sandbox.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Each test runs with its own XDG_RUNTIME_DIR, set before anything starts and unset in TearDown.
class ServerClockWithHoravel : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
    // The offset is process-wide; resetting it keeps an earlier test's value from passing the
    // checks for 0.
    shell::setServerClockOffset(0);
    sandbox::Options options;
    options.gatewayPort = 0;
    options.adminPort = 0;
    options.basePort = 0;
    options.soapPort = 0;
    options.simIntervalMs = 0;
    options.stateDir.clear();
    // The sandbox's time service is 600 seconds ahead, so a measured offset should be near 600.
    options.clockSkewSeconds = 600;
    std::string error;
    ASSERT_TRUE(m_sandbox.start(options, &error)) << error;
    writeConfig(m_sandbox.ports().soap);
  }
  void TearDown() override {
    m_sandbox.stop();
    ::unsetenv("XDG_RUNTIME_DIR");
  }

  void writeConfig(int port) {
    // The helper process reads the time service address from this file, pointed at the sandbox's
    // SOAP port.
    m_root.write("Config.ini", "[system]\nTimeServiceUrl=http://127.0.0.1:" + std::to_string(port) + "/time.wsdl\n");
  }

  deploy::ServerClock::Deps deps() {
    // The helper is the binary built into the build tree.
    return {m_hub, std::string(VELMORA_BINARY_DIR) + "/apps/horavel/horavel", m_root.file("Config.ini")};
  }

  // Dispatches until Horavel has ended (the launch thread reaped it).
  bool horavelEnded(deploy::ServerClock& clock) {
    return m_hub.waitDispatching(
        [&] {
          pid_t pid = clock.horavelPid();
          // A pid of 0 means the helper was not launched yet; kill with signal 0 failing means the
          // process is gone.
          return pid != 0 && ::kill(pid, 0) != 0;
        },
        velmora::testing::stretched(15000ms));
  }

  velmora::testing::TempDir m_runtime;
  velmora::testing::TempDir m_root;
  sandbox::Sandbox m_sandbox;
  platform::PlainLoopDispatcher m_loop;
  // m_hub holds m_loop, which is declared before it and so is built first.
  platform::Hub m_hub{m_loop};
};

// The measured offset must be within 2 seconds of 600 and be stored globally, the server date must
// be today's local date shifted by 600 seconds, and the clock's texts go to status bar pane 5.
TEST_F(ServerClockWithHoravel, ASkewOfTenMinutesGivesAnOffsetNear600AndTheStatusBarShowsIt) {
  deploy::ServerClock clock(deps());
  std::vector<std::string> statusTexts;
  m_hub.on(platform::Msg::StatusBarText, [&](const platform::Message& m) {
    if (const auto* t = m.payload<deploy::StatusBarText>()) {
      EXPECT_EQ(t->pane, 5);
      statusTexts.push_back(t->text);
    }
    return 0;
  });
  clock.startHoravelLaunch();
  clock.startClockThread();
  ASSERT_TRUE(m_hub.waitDispatching([&] { return clock.reading().measured; }, velmora::testing::stretched(15000ms)));
  auto reading = clock.reading();
  EXPECT_NEAR(reading.offset, 600, 2);
  EXPECT_EQ(shell::serverClockOffset(), reading.offset);
  std::time_t skewed = std::time(nullptr) + 600;
  char today[16];
  std::tm local{};
  localtime_r(&skewed, &local);
  std::strftime(today, sizeof today, "%Y%m%d", &local);
  EXPECT_EQ(reading.serverDate, std::atol(today));

  // The next texts of the clock thread carry the skewed time.
  statusTexts.clear();
  ASSERT_TRUE(m_hub.waitDispatching([&] { return !statusTexts.empty(); }, velmora::testing::stretched(5000ms)));
  std::time_t now = std::time(nullptr);
  bool near = false;
  // A ±3 second window around now + 600 allows for the time between the clock's text and this
  // check.
  for (int d = -3; d <= 3 && !near; ++d) {
    std::time_t t = now + 600 + d;
    localtime_r(&t, &local);
    char time[16];
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    near = statusTexts.back().ends_with(std::string(" ") + time);
  }
  EXPECT_TRUE(near) << statusTexts.back();
  EXPECT_TRUE(statusTexts.back().starts_with("服务器时间:  20")) << statusTexts.back();
  // Stopping the clock and removing the handler before statusTexts goes out of scope keeps the
  // captured reference from outliving it.
  clock.stop();
  m_hub.off(platform::Msg::StatusBarText);
}

// closedPort picks how the service fails: no listener at all, or a service that answers with a
// fault.
struct FailureCase {
  const char* name;
  bool closedPort;
};

// The case by its name, in the test list and in failure messages.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ServerClockFailures : public ServerClockWithHoravel, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServerClockFailures, LeaveTheOffsetZeroAndEndHoravel) {
  // A second sandbox is started only to get a SOAP port, then stopped, so nothing listens on it.
  if (GetParam().closedPort) {
    // A port that nobody serves any more.
    sandbox::Sandbox other;
    sandbox::Options options;
    options.gatewayPort = options.adminPort = options.basePort = options.soapPort = 0;
    options.simIntervalMs = 0;
    options.stateDir.clear();
    ASSERT_TRUE(other.start(options));
    int port = other.ports().soap;
    other.stop();
    writeConfig(port);
  } else {
    ASSERT_EQ(m_sandbox.admin("time-service fail"), "ok time-service fail");
  }
  // In both cases the helper must end with no measurement and the offset left at 0.
  deploy::ServerClock clock(deps());
  clock.startHoravelLaunch();
  ASSERT_TRUE(horavelEnded(clock));
  EXPECT_FALSE(clock.reading().measured);
  EXPECT_EQ(shell::serverClockOffset(), 0);
}

// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(Service, ServerClockFailures,
                         ::testing::Values(FailureCase{"SoapFault", false}, FailureCase{"ClosedPort", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The main window still answers a message from another process, but the clock takes readings only
// from its own helper.
TEST_F(ServerClockWithHoravel, AnAnswerFromAnotherProcessIsIgnored) {
  ASSERT_EQ(m_sandbox.admin("time-service fail"), "ok time-service fail");
  deploy::ServerClock clock(deps());
  clock.startHoravelLaunch();
  ASSERT_TRUE(horavelEnded(clock));
  // The main window is still listening; this process is not its Horavel.
  std::optional<std::int64_t> answer;
  std::thread foreign([&] {
    answer = platform::windows::sendMessage(servertime::kMainWindowCaption, ::getpid(), servertime::kServerTimeMessage,
                                            20261217, 1234, 2000ms);
  });
  // Dispatching lets the hub handle the message while the thread waits in sendMessage, which would
  // otherwise run to its 2000ms timeout.
  m_hub.waitDispatching([&] { return answer.has_value(); }, 3000ms);
  foreign.join();
  EXPECT_TRUE(answer.has_value());
  EXPECT_FALSE(clock.reading().measured);
  EXPECT_EQ(shell::serverClockOffset(), 0);
}

}  // namespace
