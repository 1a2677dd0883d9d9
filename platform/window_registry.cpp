/*
 * Carries small (msg, wparam, lparam) messages between processes of one user over Unix-domain
 * stream sockets in a private registry folder. A sender connects to the path built from caption
 * and owner, writes one 24-byte Wire record, and for sendMessage waits on the same connection for
 * an 8-byte result. A Window binds its path, and one thread accepts connections and serves each in
 * turn: it checks the peer's uid, reads the record, calls the handler and writes the result back.
 * The destructor wakes that thread through a pipe and joins it before closing descriptors and
 * removing the socket file.
 */
#include "platform/window_registry.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/system_paths.h"

namespace velmora::platform::windows {

namespace {

struct Wire {
  std::uint32_t mark;
  std::int32_t msg;
  std::int64_t wparam;
  std::int64_t lparam;
};
// 4 + 4 + 8 + 8 bytes with no padding; the peer reads exactly this many bytes in host layout.
static_assert(sizeof(Wire) == kMessageSize);

constexpr int kReceiveTimeoutMs = 1000;

bool fillAddress(const std::string& path, sockaddr_un& address) {
  // The path and its terminating NUL must fit in sun_path. An empty path, which windowPath returns
  // when the folder is unusable, fails here.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int connectTo(const std::string& path) {
  sockaddr_un address{};
  if (!fillAddress(path, address)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. Partial sends
    // advance the pointer and loop.
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes unless the peer stops or `timeoutMs` passes.
bool readExactly(int fd, void* data, std::size_t size, int timeoutMs) {
  char* p = static_cast<char*>(data);
  // One deadline covers every retry, so EINTR and short reads do not extend the wait; a timeout of
  // 0 or less fails before any read.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (size > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // 0 from recv is an orderly close by the peer, which counts as failure.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int deliver(const std::string& caption, Handle owner, int msg, std::int64_t wparam, std::int64_t lparam) {
  int fd = connectTo(windowPath(caption, owner));
  if (fd < 0) return -1;
  Wire wire{kMessageMark, msg, wparam, lparam};
  if (!writeAll(fd, &wire, sizeof wire)) {
    ::close(fd);
    return -1;
  }
  // The connection stays open so sendMessage can read the answer on it; postMessage closes it at
  // once.
  return fd;
}

}  // namespace

std::string registryDir() {
  std::string dir = paths::runtimeDir() + "/velmora-windows-" + std::to_string(::getuid());
  // An existing folder is accepted here and vetted below like a new one.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  // A folder that someone else made or opened up is not ours to talk through.
  if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return dir;
}

std::string windowPath(const std::string& caption, Handle owner) {
  std::string dir = registryDir();
  if (dir.empty()) return {};
  // For example, caption "main" and owner 4242 give "<dir>/main.4242". The folder is re-checked on
  // every call.
  return dir + "/" + caption + "." + std::to_string(owner);
}

bool isWindow(const std::string& caption, Handle owner) {
  // The window's serving thread sees this connection close without a record and drops it without
  // calling the handler.
  int fd = connectTo(windowPath(caption, owner));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool findWindow(const std::string& caption, Handle owner, std::chrono::milliseconds timeout) {
  std::string path = windowPath(caption, owner);
  if (path.empty()) return false;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The socket file is there from bind() on, but a window takes messages
    // only once it listens: found is what a connect says.
    if (int fd = connectTo(path); fd >= 0) {
      ::close(fd);
      return true;
    }
    // Checked after a try, so a zero timeout still makes one connect attempt.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool postMessage(const std::string& caption, Handle owner, int msg, std::int64_t wparam, std::int64_t lparam) {
  int fd = deliver(caption, owner, msg, wparam, lparam);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::int64_t> sendMessage(const std::string& caption, Handle owner, int msg, std::int64_t wparam,
                                        std::int64_t lparam, std::chrono::milliseconds timeout) {
  int fd = deliver(caption, owner, msg, wparam, lparam);
  if (fd < 0) return std::nullopt;
  std::int64_t result = 0;
  // nullopt also covers a window that drops the message and closes without answering.
  bool answered = readExactly(fd, &result, sizeof result, static_cast<int>(timeout.count()));
  ::close(fd);
  if (!answered) return std::nullopt;
  return result;
}

struct Window::Impl {
  std::string path;
  Handler handler;
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::thread thread;

  void serve() {
    for (;;) {
      pollfd waiting[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
      // Waits on both the listening socket and the stop pipe with no timeout; only a byte on the
      // pipe or a poll failure ends the loop.
      int ready = ::poll(waiting, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (waiting[1].revents & POLLIN) != 0) return;
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Connections are served one at a time, so a slow handler delays every other sender, each
      // within its own timeout.
      serveOne(fd);
      ::close(fd);
    }
  }

  void serveOne(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // SO_PEERCRED gives the uid and pid of the connecting process; the pid is what the handler
    // receives as sender.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) return;
    Wire wire{};
    if (!readExactly(fd, &wire, sizeof wire, kReceiveTimeoutMs) || wire.mark != kMessageMark) return;
    // Anything after the message makes it malformed.
    char extra = 0;
    // Detects only bytes that have already arrived; MSG_DONTWAIT keeps this from blocking.
    if (::recv(fd, &extra, 1, MSG_DONTWAIT) > 0) return;
    std::int64_t result = handler ? handler(wire.msg, wire.wparam, wire.lparam, peer.pid) : 0;
    // The write's outcome is not checked; a sender that gave up just finds the connection closed.
    writeAll(fd, &result, sizeof result);
  }
};

Window::Window(std::string caption, Handler handler) : m_impl(std::make_unique<Impl>()) {
  m_impl->handler = std::move(handler);
  // The owner is always this process's id, matching handle().
  m_impl->path = windowPath(caption, ::getpid());
  sockaddr_un address{};
  if (!fillAddress(m_impl->path, address)) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Each early return leaves listenFd at -1, so ok() is false and the destructor does nothing.
  if (fd < 0) return;
  ::unlink(m_impl->path.c_str());  // a socket left by an earlier process of this id
  // The folder is closed to others already; the socket is closed as well.
  bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::chmod(m_impl->path.c_str(), 0600) == 0;
  if (!bound || ::listen(fd, 8) != 0 || ::pipe2(m_impl->stopPipe, O_CLOEXEC) != 0) {
    ::close(fd);
    if (bound) ::unlink(m_impl->path.c_str());
    return;
  }
  m_impl->listenFd = fd;
  // The raw Impl pointer stays valid because the destructor joins the thread before m_impl is
  // destroyed.
  m_impl->thread = std::thread([impl = m_impl.get()] { impl->serve(); });
}

Window::~Window() {
  if (m_impl->listenFd < 0) return;
  char byte = 1;
  // One byte on the pipe wakes the poll in serve(); join then waits for any handler still running.
  [[maybe_unused]] auto written = ::write(m_impl->stopPipe[1], &byte, 1);
  m_impl->thread.join();
  ::close(m_impl->listenFd);
  ::close(m_impl->stopPipe[0]);
  ::close(m_impl->stopPipe[1]);
  ::unlink(m_impl->path.c_str());
}

bool Window::ok() const {
  return m_impl->listenFd >= 0;
}

Handle Window::handle() const {
  return ::getpid();
}

const std::string& Window::path() const {
  return m_impl->path;
}

}  // namespace velmora::platform::windows
