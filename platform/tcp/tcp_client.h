#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::platform::tcp {

class TcpClient;

// What a listener answers to an event. kError on connect or receive closes
// the connection and raises onError(operation, ECANCELED); on the other
// events the answer is not used.
enum class HandleResult : int { kOk = 0, kIgnore = 1, kError = 2 };

enum class ClientState : int { kStarting = 0, kStarted = 1, kStopping = 2, kStopped = 3 };

enum class Operation : int { kConnect = 1, kSend = 2, kReceive = 3 };

// Events of one client. Every event runs on the client's own I/O thread,
// never on the thread that called start(), send() or stop(); events of one
// client never overlap. A listener may call start() (asynchronous only),
// send() and stop() from inside an event, but must never destroy the client
// there. A stop() asked for locally raises no event.
class ITcpClientListener {
 public:
  virtual ~ITcpClientListener() = default;
  virtual HandleResult onPrepareConnect(TcpClient&) { return HandleResult::kIgnore; }
  virtual HandleResult onConnect(TcpClient&) { return HandleResult::kOk; }
  // `bytes` is what was just written, valid during the call.
  virtual HandleResult onSend(TcpClient&, std::string_view /*bytes*/) { return HandleResult::kIgnore; }
  // `bytes` (never empty) is one read, valid during the call.
  virtual HandleResult onReceive(TcpClient&, std::string_view bytes) = 0;
  // The peer closed the connection in order.
  virtual HandleResult onClose(TcpClient&) { return HandleResult::kOk; }
  // A connect, send or receive failed (errno value; ETIMEDOUT for a connect
  // that did not finish within the time-out). The connection is closed.
  virtual HandleResult onError(TcpClient&, Operation /*operation*/, int /*code*/) { return HandleResult::kOk; }
};

struct ClientOptions {
  // A connect that does not finish in this time fails with ETIMEDOUT.
  std::chrono::milliseconds connectTimeout{10000};
  // Bytes asked for per read; one receive event carries at most this many.
  std::size_t readSize = 64 * 1024;
};

// One TCP connection at a time to a host and port, over its own I/O thread,
// which lives as long as the object. Every operation may be called from any
// thread. Keep-alive and no-delay are switched on.
class TcpClient {
 public:
  explicit TcpClient(ITcpClientListener& listener, ClientOptions options = {});
  // Stops the connection and ends the I/O thread. Never from inside an event.
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Only from the stopped state. Host is an IP address or a name. With
  // async=true the result says whether the connect was started; with
  // async=false the caller waits until it is made (true) or failed (false),
  // and the connect event has run before start returns. A synchronous start
  // from inside an event is refused. stop() from another thread ends a
  // waiting synchronous start at once with false.
  bool start(const std::string& host, int port, bool async);

  // Queues a copy of bytes [offset, offset + length) of `data` for sending;
  // true when queued (the client is started). Bytes go out in call order.
  bool send(const char* data, std::size_t length, std::size_t offset = 0);
  bool send(std::string_view bytes) { return send(bytes.data(), bytes.size()); }

  // Closes the socket and drops queued bytes; callable in every state, from
  // any thread, from inside an event. From inside an event the client is
  // stopped when it returns; from another thread the state is kStopping
  // until the I/O thread has closed the socket (at once, unless an event is
  // running then). Never waits for the I/O thread.
  void stop();

  // Stops for good and ends the I/O thread, after waiting for an event in
  // progress; later starts are refused. Owners call it first in their
  // destructor, while the members their events use still exist. Never from
  // inside an event.
  void shutdown();

  ClientState state() const;
  // True when `state` was reached within `timeout`.
  bool waitForState(ClientState state, std::chrono::milliseconds timeout) const;
  bool onIoThread() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velmora::platform::tcp
