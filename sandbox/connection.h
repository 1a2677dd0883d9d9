#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>

#include "sandbox/request_cutter.h"
#include "sandbox/wire_text.h"

// One accepted client connection of a sandbox server. Reads are cut into
// requests (RequestCutter) and handed to the handler as UTF-8; writes are
// converted to GBK, framed and queued. Everything runs on the sandbox's I/O
// thread; the handler is called there and must not block. The connection is
// owned through shared_ptr by the server's registry and by its pending
// operations; close() is idempotent and reports onClosed once, later (posted),
// so that a handler may close a connection while iterating.
namespace velmora::sandbox {

enum class ServerRole { Gateway, Trade, Query, ProxyTrade, ProxyQuery, Market, Depth };
std::string_view roleName(ServerRole role);
bool roleFromName(std::string_view name, ServerRole& role);

// What the servers know about the client on a connection.
struct SessionInfo {
  std::string account;  // after a login
  std::string mark;     // the login mark it logged in with
  bool loggedIn = false;
  bool superseded = false;  // the account logged in again elsewhere
  int failedLogins = 0;     // refused gateway logins on this connection
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void onRequest(Connection& connection, const std::string& request) = 0;
    virtual void onClosed(Connection& connection) = 0;
  };

  // A client that does not read is cut off when this much waits to be sent.
  static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
  // Pause between the parts of a split write, so that they arrive as separate reads.
  static constexpr std::chrono::milliseconds kSplitPause{40};
  // Quiet time after which a request that ends the stream is taken as complete.
  static constexpr std::chrono::milliseconds kTailQuiet{30};
  // Requests handled in one turn of the I/O thread; the rest wait for the
  // next turn, after every other connection and the control port had theirs,
  // so that a burst on some connections does not starve the others.
  static constexpr std::size_t kRequestsPerTurn = 16;

  Connection(asio::ip::tcp::socket socket, std::uint64_t id, ServerRole role, std::string market, wire::Framing framing,
             Handler& handler);

  void start();

  // Converts, frames and queues one message. `splitAt`: offsets into the
  // framed bytes at which the bytes are written as separate pieces.
  void send(std::string_view utf8Text, const std::vector<std::size_t>& splitAt = {});

  // Runs `action` after `delay` unless the connection has closed by then.
  void later(std::chrono::milliseconds delay, std::function<void(Connection&)> action);

  // Hands no further request to the handler, and reads nothing, for `delay`:
  // the next answer on this connection comes that much later, in order.
  void holdRequests(std::chrono::milliseconds delay);

  // Takes no further request and closes once everything queued is written.
  void closeAfterSending();

  void close();
  bool isOpen() const { return !m_closed; }

  std::uint64_t id() const { return m_id; }
  ServerRole role() const { return m_role; }
  const std::string& market() const { return m_market; }
  SessionInfo& session() { return m_session; }
  const SessionInfo& session() const { return m_session; }

 private:
  struct Chunk {
    std::string bytes;
    std::chrono::milliseconds pause{0};
  };

  void read();
  void write();
  void armFlush();
  // Hands the cut requests to the handler while nothing holds them; then,
  // with `readOn`, reads on.
  void deliver(bool readOn);

  asio::ip::tcp::socket m_socket;
  asio::steady_timer m_writePause;
  asio::steady_timer m_flushTimer;
  asio::steady_timer m_holdTimer;
  std::uint64_t m_id;
  ServerRole m_role;
  std::string m_market;
  wire::Framing m_framing;
  Handler& m_handler;
  SessionInfo m_session;
  RequestCutter m_cutter;
  std::deque<std::string> m_requests;  // cut, not yet handed to the handler
  std::array<char, 8192> m_input{};
  std::deque<Chunk> m_output;  // kept until the connection goes: a pending write may still refer to it
  std::vector<std::shared_ptr<asio::steady_timer>> m_timers;
  std::size_t m_queued = 0;
  bool m_writing = false;
  bool m_reading = false;
  bool m_holding = false;
  bool m_closeWhenSent = false;
  bool m_closed = false;
  bool m_turnPosted = false;
};

}  // namespace velmora::sandbox
