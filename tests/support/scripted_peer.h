#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

// A TCP server on 127.0.0.1 (ephemeral port) that plays the other side of a
// connection in a test: it accepts every connection, records the bytes each
// one receives, and sends or closes when the test (or its hook) says so.
// Connections are numbered 0, 1, ... in the order they were accepted.
// Every method may be called from any thread, including from the hook.
class ScriptedPeer {
 public:
  // Runs on the peer's own thread after each read, with everything that
  // connection has received so far. Typical use: answer once a request is
  // complete.
  using ReceiveHook = std::function<void(ScriptedPeer& peer, std::size_t connection, const std::string& received)>;
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kWait{10000};

  explicit ScriptedPeer(ReceiveHook hook = {});
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int port() const;
  void setReceiveHook(ReceiveHook hook);

  std::size_t connectionCount() const;
  bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout = kWait) const;

  std::string received(std::size_t connection) const;
  // Until the connection has received `text` somewhere in its bytes.
  bool waitForReceived(std::size_t connection, std::string_view text, std::chrono::milliseconds timeout = kWait) const;
  // Until the connection has received at least `count` bytes.
  bool waitForReceivedBytes(std::size_t connection, std::size_t count, std::chrono::milliseconds timeout = kWait) const;

  // send, close and reset first wait (up to kWait) for the connection to be
  // accepted. Queued; bytes of one connection go out in call order, each call
  // as one write (which the client may still read in pieces or merged).
  void send(std::size_t connection, std::string bytes);
  // Orderly close (FIN) after the bytes queued before it have gone out.
  void close(std::size_t connection);
  // Abortive close (RST) at once: the client sees a reset, not an end.
  void reset(std::size_t connection);

  // True once the client closed its side (the peer read an end or an error).
  bool closedByClient(std::size_t connection) const;
  bool waitForClientClose(std::size_t connection, std::chrono::milliseconds timeout = kWait) const;

  // Closes the listening socket: later connects are refused.
  void stopListening();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released):
// connects to it are refused at once.
int unusedLoopbackPort();

// A listener on 127.0.0.1 that never accepts and whose backlog is already
// full, so that a connect to it neither succeeds nor fails: for tests of
// connect time-outs and of stopping a connect in progress.
class HangingListener {
 public:
  HangingListener();
  ~HangingListener();
  HangingListener(const HangingListener&) = delete;
  HangingListener& operator=(const HangingListener&) = delete;
  int port() const { return m_port; }

 private:
  int m_listener = -1;
  int m_port = 0;
  std::vector<int> m_fillers;
};

}  // namespace velmora::testing
