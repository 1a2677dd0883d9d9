// The window registry between the client and Horavel: a message and its
// answer, the folder and socket closed to others, and messages that are
// malformed or come from another user dropped unanswered.
#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window_registry.h"
#include "tests/support/temp_dir.h"

using namespace velmora::platform;
using namespace std::chrono_literals;

namespace {

class WindowRegistry : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

  velmora::testing::TempDir m_runtime;
};

struct Received {
  std::atomic<int> calls{0};
  std::atomic<int> msg{0};
  std::atomic<std::int64_t> wparam{0};
  std::atomic<std::int64_t> lparam{0};
  std::atomic<pid_t> sender{0};

  windows::Window::Handler handler() {
    return [this](int m, std::int64_t w, std::int64_t l, pid_t s) {
      msg = m;
      wparam = w;
      lparam = l;
      sender = s;
      ++calls;
      return std::int64_t{77};
    };
  }
};

// Writes raw bytes to the socket and tells whether any answer came back.
bool answeredRaw(const std::string& path, const std::string& bytes) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return false;
  }
  (void)!::write(fd, bytes.data(), bytes.size());
  ::shutdown(fd, SHUT_WR);
  char buffer[8];
  timeval wait{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0;
}

std::string wireMessage(std::uint32_t mark, int msg, std::int64_t w, std::int64_t l) {
  std::string bytes(windows::kMessageSize, '\0');
  std::memcpy(bytes.data(), &mark, 4);
  std::memcpy(bytes.data() + 4, &msg, 4);
  std::memcpy(bytes.data() + 8, &w, 8);
  std::memcpy(bytes.data() + 16, &l, 8);
  return bytes;
}

TEST_F(WindowRegistry, SendReachesTheHandlerWithTheSenderAndReturnsItsResult) {
  Received received;
  windows::Window window("Probe", received.handler());
  ASSERT_TRUE(window.ok());
  EXPECT_TRUE(windows::findWindow("Probe", ::getpid(), 100ms));
  EXPECT_TRUE(windows::isWindow("Probe", ::getpid()));
  EXPECT_FALSE(windows::isWindow("Probe", ::getpid() + 100000));

  auto result = windows::sendMessage("Probe", ::getpid(), 1912, 20261217, -600, 2000ms);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 77);
  EXPECT_EQ(received.msg, 1912);
  EXPECT_EQ(received.wparam, 20261217);
  EXPECT_EQ(received.lparam, -600);
  EXPECT_EQ(received.sender, ::getpid());

  struct stat folder {};
  ASSERT_EQ(::stat(windows::registryDir().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  struct stat socket {};
  ASSERT_EQ(::stat(window.path().c_str(), &socket), 0);
  EXPECT_EQ(socket.st_mode & 0777, 0600u);
}

// A window being made has its socket file from bind() on but refuses
// messages until listen(): a sender that found it by the file alone would
// lose its message.
TEST_F(WindowRegistry, AWindowIsFoundOnlyOnceItTakesMessages) {
  const std::string path = windows::windowPath("Probe", ::getpid());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_FALSE(windows::findWindow("Probe", ::getpid(), 50ms));
  EXPECT_FALSE(windows::postMessage("Probe", ::getpid(), 1912, 1, 2));
  ASSERT_EQ(::listen(fd, 1), 0);
  EXPECT_TRUE(windows::findWindow("Probe", ::getpid(), 50ms));
  ::close(fd);
  ::unlink(path.c_str());
}

TEST_F(WindowRegistry, MalformedMessagesAreDroppedUnanswered) {
  Received received;
  windows::Window window("Probe", received.handler());
  ASSERT_TRUE(window.ok());
  const std::vector<std::string> malformed = {
      std::string(10, 'x'),                                               // short
      wireMessage(0x12345678, 1912, 1, 2),                                // no mark
      wireMessage(windows::kMessageMark, 1912, 1, 2) + "trailing bytes",  // too long
      std::string(),                                                      // nothing
  };
  for (const auto& bytes : malformed) EXPECT_FALSE(answeredRaw(window.path(), bytes)) << bytes.size();
  EXPECT_EQ(received.calls, 0);
  // The window still serves a good message afterwards.
  EXPECT_TRUE(answeredRaw(window.path(), wireMessage(windows::kMessageMark, 1912, 1, 2)));
  EXPECT_EQ(received.calls, 1);
}

TEST_F(WindowRegistry, AMessageFromAnotherUserIsDropped) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to speak as another user";
  Received received;
  windows::Window window("Probe", received.handler());
  ASSERT_TRUE(window.ok());
  pid_t child = ::fork();
  if (child == 0) {
    // Another effective user that may still pass the closed folder, so that
    // only the sender check stands in its way.
    ::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP);
    if (::seteuid(65534) != 0) ::_exit(3);
    bool answered = windows::sendMessage("Probe", ::getppid(), 1912, 1, 2, 1000ms).has_value();
    ::_exit(answered ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(received.calls, 0);
}

TEST_F(WindowRegistry, AFolderOpenToOthersIsNotUsed) {
  std::string dir = windows::registryDir();
  ASSERT_FALSE(dir.empty());
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(windows::registryDir(), "");
  windows::Window window("Probe", nullptr);
  EXPECT_FALSE(window.ok());
}

}  // namespace
