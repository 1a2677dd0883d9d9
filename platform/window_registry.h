#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Messages between programs of one user: every findable window is a
// Unix-domain socket in a folder of the user's runtime folder that only the
// user can enter. A window is named by its caption and the id of the process
// that owns it; its handle is that process id. One message is (msg, wparam,
// lparam); the receiver answers with the handler's result, so a sender can
// wait for it the way a blocking send does.
namespace velmora::platform::windows {

using Handle = std::int64_t;

// The registry folder (created 0700 when missing). Empty when it cannot be
// made or is not a folder of this user closed to everybody else.
std::string registryDir();

// The socket path of window `caption` of process `owner`.
std::string windowPath(const std::string& caption, Handle owner);

// True when a window of that caption and owner is there and accepts.
bool isWindow(const std::string& caption, Handle owner);

// Looks for the window until it is there and accepts, or `timeout` has
// passed (short pauses between tries).
bool findWindow(const std::string& caption, Handle owner, std::chrono::milliseconds timeout);

// Hands the message over without waiting for the handler.
bool postMessage(const std::string& caption, Handle owner, int msg, std::int64_t wparam, std::int64_t lparam);
// Hands the message over and waits up to `timeout` for the handler's result.
std::optional<std::int64_t> sendMessage(const std::string& caption, Handle owner, int msg, std::int64_t wparam,
                                        std::int64_t lparam, std::chrono::milliseconds timeout);

// A window of this process: binds its socket and serves it on its own
// thread. The handler runs on that thread, one message at a time, with the
// sending process's id; messages from another user, of the wrong size or
// without the mark are dropped unanswered.
class Window {
 public:
  using Handler = std::function<std::int64_t(int msg, std::int64_t wparam, std::int64_t lparam, pid_t sender)>;

  // Check ok() after construction: false when the socket cannot be bound.
  Window(std::string caption, Handler handler);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const;
  Handle handle() const;
  const std::string& path() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The wire form of one message, shared with tests that speak it by hand.
inline constexpr std::uint32_t kMessageMark = 0x31574d56;  // "VMW1"
inline constexpr std::size_t kMessageSize = 24;            // mark, msg, wparam, lparam

}  // namespace velmora::platform::windows
