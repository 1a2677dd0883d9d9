// The sandbox under abuse: password guessing on one connection, running out
// of file descriptors, more connections than it has descriptors for.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <asio.hpp>

#include "sandbox/accept_pacer.h"
#include "tests/integration/test_sandbox_wire.h"
#include "tests/support/sandbox_child.h"

namespace velmora::testing::wire {
namespace {

const std::string kRefused = "loginresult@status:-1#@";

std::string wrongLogin() {
  return "login@uName:demo#uPwd:" + loginDigest("demo", "wrong") + "#@";
}

// Counts the refusals received so far.
std::size_t refusals(const WireClient& c) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = c.text().find(kRefused, at)) != std::string::npos; at += kRefused.size()) ++n;
  return n;
}

TEST(SandboxLoginGuessing, EachRefusalDelaysTheNextAnswerAndAHandfulCloseTheConnection) {
  SandboxRun run;
  WireClient guesser(run.ports.gateway);
  guesser.send(wrongLogin());
  ASSERT_TRUE(guesser.waitFor(kRefused));  // the first refusal is not delayed
  // Delays of 200, 400, 800 and 1600 ms: the next answer never comes at once.
  for (std::size_t failures = 1; failures < 5; ++failures) {
    guesser.send(wrongLogin());
    EXPECT_TRUE(guesser.silentFor(150ms)) << failures;
    ASSERT_TRUE(eventually(
        [&] {
          guesser.pump(5ms);
          return refusals(guesser) == failures + 1;
        },
        5s));
  }
  EXPECT_TRUE(guesser.waitForClose());

  // The right password after a wrong one still logs in, a moment later.
  WireClient user(run.ports.gateway);
  user.send(wrongLogin());
  ASSERT_TRUE(user.waitFor(kRefused));
  user.send("login@uName:demo#uPwd:" + loginDigest("demo", "demo123") + "#@");
  EXPECT_TRUE(user.waitFor("loginresult@status:1#"));
}

// The process's soft descriptor limit, put back when the test ends.
class DescriptorLimit {
 public:
  DescriptorLimit() { ::getrlimit(RLIMIT_NOFILE, &m_saved); }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
  bool set(rlim_t soft) {
    rlimit limit = m_saved;
    limit.rlim_cur = soft;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
  }

 private:
  rlimit m_saved{};
};

int highestOpenDescriptor() {
  int highest = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  while (dirent* entry = ::readdir(fds)) highest = std::max(highest, std::atoi(entry->d_name));
  ::closedir(fds);
  return highest;
}

TEST(SandboxDescriptors, TheConnectionCapStaysBelowTheDescriptorLimit) {
  DescriptorLimit limit;
  const std::pair<rlim_t, std::size_t> table[] = {{256, 128}, {1024, 896}, {100, 50}, {20000, 1024}};
  for (const auto& [descriptors, cap] : table) {
    ASSERT_TRUE(limit.set(descriptors));
    EXPECT_EQ(sandbox::connectionCapForDescriptorLimit(1024), cap) << descriptors;
  }
}

TEST(SandboxDescriptors, AcceptBacksOffWhileOutOfDescriptorsAndResumesAfter) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  sandbox::AcceptPacer pacer(io.get_executor());
  std::vector<asio::ip::tcp::socket> accepted;
  std::function<void()> arm = [&] {
    acceptor.async_accept([&](asio::error_code ec, asio::ip::tcp::socket socket) {
      if (!ec) accepted.push_back(std::move(socket));
      pacer.next(ec, arm);
    });
  };
  arm();
  // One turn of the loop while descriptors are free: UBSan checks the
  // scheduler's dynamic type on its first turn, through a pipe it cannot open
  // once none are left, and would report a valid object as a bad one.
  io.run_for(10ms);
  // Clients first: connecting them later takes no descriptor of this process.
  std::vector<int> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  {
    DescriptorLimit limit;
    ASSERT_TRUE(limit.set(static_cast<rlim_t>(highestOpenDescriptor()) + 16));
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(acceptor.local_endpoint().port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int fd : clients) ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    io.run_for(500ms);
    // A spinning acceptor fails many thousand times in half a second; a
    // pacer that doubles its pause from 10 ms fails a handful of times.
    EXPECT_GE(pacer.failures(), 1u);
    EXPECT_LE(pacer.failures(), 10u);
    EXPECT_TRUE(accepted.empty());
    for (int fd : fillers) ::close(fd);
  }
  for (int i = 0; i < 100 && accepted.size() < 3; ++i) io.run_for(20ms);
  EXPECT_EQ(accepted.size(), 3u);
  pacer.cancel();
  for (int fd : clients) ::close(fd);
}

TEST(SandboxDescriptors, FourHundredConnectionsUnder256DescriptorsLeaveTheControlPortAnswering) {
  SandboxChild child(VELMORA_BINARY_DIR "/sandbox/velmora-sandbox", 256);
  ASSERT_TRUE(child.started());
  std::vector<std::unique_ptr<WireClient>> crowd;
  for (int i = 0; i < 400; ++i) crowd.push_back(std::make_unique<WireClient>(child.gatewayPort()));

  WireClient control(child.adminPort());
  control.sendRaw("ports\n");
  EXPECT_TRUE(control.waitFor("ok {\"gateway\":")) << control.text();

  // Those past the cap were closed at once; the rest go now, and the gateway serves again.
  crowd.clear();
  EXPECT_TRUE(eventually(
      [&] {
        WireClient gateway(child.gatewayPort());
        gateway.send("login@uName:demo#uPwd:" + loginDigest("demo", "demo123") + "#@");
        return gateway.waitFor("loginresult@status:1#", 1s);
      },
      10s, 50ms));
}

TEST(SandboxDescriptors, WhenTheServersAreFullTheGatewaySaysSoAndLogsInAgainOnceThereIsRoom) {
  // 256 descriptors: 128 connections, the last 32 of them for the gateway.
  SandboxChild child(VELMORA_BINARY_DIR "/sandbox/velmora-sandbox", 256);
  ASSERT_TRUE(child.started());
  WireClient control(child.adminPort());
  control.sendRaw("ports\n");
  ASSERT_TRUE(control.waitFor("\"trade\":"));
  int tradePort = std::atoi(control.text().c_str() + control.text().find("\"trade\":") + 8);
  std::vector<std::unique_ptr<WireClient>> crowd;
  for (int i = 0; i < 90; ++i) crowd.push_back(std::make_unique<WireClient>(tradePort));
  auto login = [&] {
    WireClient gateway(child.gatewayPort());
    gateway.send("login@uName:demo#uPwd:" + loginDigest("demo", "demo123") + "#@");
    gateway.waitFor("#@", 2s);
    return gateway.text();
  };
  // A login needs a dozen connections more: refused as such, not left to fail connecting.
  EXPECT_TRUE(eventually([&] { return login() == "loginresult@status:-3#@"; }, 5s));
  crowd.clear();
  EXPECT_TRUE(eventually([&] { return login().rfind("loginresult@status:1#", 0) == 0; }, 10s, 50ms));
}

}  // namespace
}  // namespace velmora::testing::wire
