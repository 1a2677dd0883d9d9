/*
 * Implements TcpClient with asio on a private I/O thread per client, which runs every listener
 * callback. A start posts beginConnect. It calls onPrepareConnect, arms a timeout, resolves the
 * host (or uses a literal address) and connects, and connected() then begins a read loop that
 * lasts until EOF, an error or a refusal by the listener. Sends are queued under m_mutex and
 * written one at a time by a single writeNext chain. A synchronous start blocks on m_changed until
 * its session ends or the connect outcome is decided.
 */
#include "platform/tcp/tcp_client.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace velmora::platform::tcp {

namespace {
using asio::ip::tcp;
// Outcome of the current start, which a synchronous start waits on.
enum class ConnectOutcome { kPending, kConnected, kFailed };
}  // namespace

// Every socket, resolver and timer call runs on the I/O thread; other threads
// only change the shared fields under m_mutex and post work. A session number
// ties completions to the start they belong to: stop and every end of a
// connection move it on, so late completions of an old socket do nothing.
struct TcpClient::Impl {
  // A readSize of 0 becomes a 1-byte buffer, so every read has room for data.
  Impl(TcpClient& owner, ITcpClientListener& listener, ClientOptions options)
      : m_owner(owner),
        m_listener(listener),
        m_options(options),
        m_work(asio::make_work_guard(m_io)),
        m_resolver(m_io),
        m_connectTimer(m_io),
        m_readBuffer(options.readSize == 0 ? 1 : options.readSize) {
    // The work guard keeps run() going while nothing is pending; the thread id backs onIoThread().
    m_thread = std::thread([this] { m_io.run(); });
    m_threadId = m_thread.get_id();
  }

  ~Impl() { shutdown(); }

  void shutdown() {
    {
      std::lock_guard lock(m_mutex);
      // Only the first call does the work; the destructor calls this too.
      if (m_shutDown) return;
      m_shutDown = true;
    }
    stop();
    // Runs after any event in progress: the socket closes, then the loop ends.
    asio::post(m_io, [this] {
      closeSocket();
      m_io.stop();
    });
    // Waits until the posted close has run and the loop has stopped.
    if (m_thread.joinable()) m_thread.join();
    {
      std::lock_guard lock(m_mutex);
      m_state = ClientState::kStopped;
    }
    m_changed.notify_all();
  }

  bool onIoThread() const { return std::this_thread::get_id() == m_threadId; }

  bool current(std::uint64_t session) const {
    std::lock_guard lock(m_mutex);
    return m_session == session;
  }

  bool start(const std::string& host, int port, bool async) {
    // For example, port 0 or 70000 is refused before anything changes.
    if (host.empty() || port <= 0 || port > 65535) return false;
    // A synchronous start on the I/O thread would block the very thread that must finish the
    // connect.
    if (!async && onIoThread()) return false;
    std::uint64_t session = 0;
    {
      std::lock_guard lock(m_mutex);
      // Only a stopped client starts; while kStopping this fails, and waitForState(kStopped) waits
      // it out.
      if (m_state != ClientState::kStopped || m_shutDown) return false;
      m_state = ClientState::kStarting;
      session = ++m_session;
      m_outcome = ConnectOutcome::kPending;
      // Sends left over from the previous connection never reach the new one.
      m_sendQueue.clear();
      m_writeScheduled = false;
    }
    m_changed.notify_all();
    asio::post(m_io, [this, session, host, port] { beginConnect(session, host, port); });
    if (async) return true;
    std::unique_lock lock(m_mutex);
    // True only when this session's connect succeeded and onConnect accepted it.
    m_changed.wait(lock, [&] { return m_session != session || m_outcome != ConnectOutcome::kPending; });
    return m_session == session && m_outcome == ConnectOutcome::kConnected;
  }

  bool send(const char* data, std::size_t length, std::size_t offset) {
    std::uint64_t session = 0;
    {
      std::lock_guard lock(m_mutex);
      if (m_state != ClientState::kStarted) return false;
      // Copies bytes data[offset] to data[offset + length). Started is set before onConnect runs,
      // so onConnect may already send.
      m_sendQueue.emplace_back(data + offset, length);
      // A running chain picks this up, and with one chain at a time bytes go out in send order.
      if (m_writeScheduled) return true;
      m_writeScheduled = true;
      session = m_session;
    }
    asio::post(m_io, [this, session] { writeNext(session); });
    return true;
  }

  void stop() {
    std::uint64_t session = 0;
    {
      std::lock_guard lock(m_mutex);
      if (m_state == ClientState::kStopped || m_state == ClientState::kStopping) return;
      session = ++m_session;
      m_outcome = ConnectOutcome::kFailed;
      m_sendQueue.clear();
      m_writeScheduled = false;
      // On the I/O thread the socket closes at once, so the state goes straight to kStopped. Other
      // threads stay in kStopping until the posted close runs. stop() raises no listener event.
      m_state = onIoThread() ? ClientState::kStopped : ClientState::kStopping;
    }
    m_changed.notify_all();
    if (onIoThread()) {
      closeSocket();
      return;
    }
    asio::post(m_io, [this, session] {
      closeSocket();
      {
        std::lock_guard lock(m_mutex);
        // Sets kStopped only if no later session has changed the state meanwhile.
        if (m_session == session && m_state == ClientState::kStopping) m_state = ClientState::kStopped;
      }
      m_changed.notify_all();
    });
  }

  ClientState state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
  }

  bool waitForState(ClientState state, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_state == state; });
  }

  // --- I/O thread only below ---

  void closeSocket() {
    std::error_code ignored;
    // Cancelled operations complete with an error, fail their current() check and return.
    m_resolver.cancel();
    m_connectTimer.cancel();
    if (m_socket) {
      m_socket->close(ignored);
      m_socket.reset();
    }
  }

  // Ends the session's connection and raises the event that says why.
  void finish(std::uint64_t session, std::optional<Operation> failed, int code) {
    {
      std::lock_guard lock(m_mutex);
      // Only the first end of a session counts, so a timeout close and the error it causes raise
      // one event.
      if (m_session != session) return;
      ++m_session;
      m_state = ClientState::kStopped;
      m_outcome = ConnectOutcome::kFailed;
      m_sendQueue.clear();
      m_writeScheduled = false;
    }
    m_changed.notify_all();
    closeSocket();
    if (failed) {
      // The state is already kStopped here, so the listener may start again with async.
      m_listener.onError(m_owner, *failed, code);
    } else {
      m_listener.onClose(m_owner);
    }
  }

  void beginConnect(std::uint64_t session, const std::string& host, int port) {
    if (!current(session)) return;
    if (m_listener.onPrepareConnect(m_owner) == HandleResult::kError) {
      finish(session, Operation::kConnect, ECANCELED);
      return;
    }
    // onPrepareConnect may have stopped the client.
    if (!current(session)) return;
    m_timedOut = false;
    m_connectTimer.expires_after(m_options.connectTimeout);
    // On expiry this closes the resolver and socket so the pending step fails; m_timedOut turns
    // that failure into ETIMEDOUT.
    m_connectTimer.async_wait([this, session](const std::error_code& ec) {
      if (ec || !current(session)) return;
      m_timedOut = true;
      std::error_code ignored;
      m_resolver.cancel();
      if (m_socket) m_socket->close(ignored);
    });
    std::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    if (!ec) {
      connectTo(session, {tcp::endpoint(address, static_cast<unsigned short>(port))});
      return;
    }
    m_resolver.async_resolve(host, std::to_string(port),
                             [this, session](const std::error_code& rec, tcp::resolver::results_type results) {
                               if (!current(session)) return;
                               if (rec) {
                                 connectFailed(session, rec);
                                 return;
                               }
                               connectTo(session, std::vector<tcp::endpoint>(results.begin(), results.end()));
                             });
  }

  void connectFailed(std::uint64_t session, const std::error_code& ec) {
    int code = m_timedOut ? ETIMEDOUT : ec.value();
    // Resolver errors outside the system category become EHOSTUNREACH, unless the timeout caused
    // them.
    if (ec.category() != asio::system_category() && !m_timedOut) code = EHOSTUNREACH;
    finish(session, Operation::kConnect, code);
  }

  void connectTo(std::uint64_t session, std::vector<tcp::endpoint> endpoints) {
    m_socket.emplace(m_io);
    // Tries each endpoint in order until one connects; on failure ec is the last error.
    asio::async_connect(*m_socket, endpoints, [this, session](const std::error_code& ec, const tcp::endpoint&) {
      if (!current(session)) return;
      m_connectTimer.cancel();
      if (ec) {
        connectFailed(session, ec);
        return;
      }
      connected(session);
    });
  }

  void connected(std::uint64_t session) {
    std::error_code ignored;
    // Failures to set these options are ignored.
    m_socket->set_option(tcp::no_delay(true), ignored);
    m_socket->set_option(asio::socket_base::keep_alive(true), ignored);
    {
      std::lock_guard lock(m_mutex);
      if (m_session != session) return;
      // Started comes before onConnect, but m_outcome is set only after it accepts, so a refused
      // connect never makes a synchronous start return true.
      m_state = ClientState::kStarted;
    }
    m_changed.notify_all();
    if (m_listener.onConnect(m_owner) == HandleResult::kError) {
      finish(session, Operation::kConnect, ECANCELED);
      return;
    }
    {
      std::lock_guard lock(m_mutex);
      if (m_session != session) return;
      m_outcome = ConnectOutcome::kConnected;
    }
    m_changed.notify_all();
    readNext(session);
  }

  void readNext(std::uint64_t session) {
    m_socket->async_read_some(asio::buffer(m_readBuffer), [this, session](const std::error_code& ec, std::size_t n) {
      if (!current(session)) return;
      if (ec) {
        // EOF means the peer closed: onClose. Any other error is a receive error.
        if (ec == asio::error::eof) {
          finish(session, std::nullopt, 0);
        } else {
          finish(session, Operation::kReceive, ec.value());
        }
        return;
      }
      if (n == 0) {
        readNext(session);
        return;
      }
      // The view is valid only during this call, because the next read reuses the buffer.
      auto answer = m_listener.onReceive(m_owner, std::string_view(m_readBuffer.data(), n));
      // The listener may have stopped the client from inside onReceive.
      if (!current(session)) return;
      if (answer == HandleResult::kError) {
        finish(session, Operation::kReceive, ECANCELED);
        return;
      }
      readNext(session);
    });
  }

  void writeNext(std::uint64_t session) {
    {
      std::lock_guard lock(m_mutex);
      if (m_session != session) return;
      if (m_sendQueue.empty()) {
        m_writeScheduled = false;
        return;
      }
      // m_writing keeps the bytes alive while async_write runs; only one write is in flight.
      m_writing = std::move(m_sendQueue.front());
      m_sendQueue.pop_front();
    }
    asio::async_write(*m_socket, asio::buffer(m_writing), [this, session](const std::error_code& ec, std::size_t) {
      if (!current(session)) return;
      if (ec) {
        finish(session, Operation::kSend, ec.value());
        return;
      }
      // Raised once per message, after all of its bytes are written.
      m_listener.onSend(m_owner, m_writing);
      writeNext(session);
    });
  }

  TcpClient& m_owner;
  ITcpClientListener& m_listener;
  const ClientOptions m_options;

  asio::io_context m_io;
  asio::executor_work_guard<asio::io_context::executor_type> m_work;
  std::thread m_thread;
  std::thread::id m_threadId;

  // I/O thread only.
  tcp::resolver m_resolver;
  asio::steady_timer m_connectTimer;
  std::optional<tcp::socket> m_socket;
  std::vector<char> m_readBuffer;
  std::string m_writing;
  // Cleared by each connect attempt and set only by that attempt's timer.
  bool m_timedOut = false;

  // Shared, under m_mutex.
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  ClientState m_state = ClientState::kStopped;
  // Moved on by each start, stop and end of a connection; handlers from an older session ignore
  // their results.
  std::uint64_t m_session = 0;
  ConnectOutcome m_outcome = ConnectOutcome::kPending;
  std::deque<std::string> m_sendQueue;
  bool m_writeScheduled = false;
  bool m_shutDown = false;
};

// The I/O thread starts here and is joined when Impl is destroyed.
TcpClient::TcpClient(ITcpClientListener& listener, ClientOptions options)
    : m_impl(std::make_unique<Impl>(*this, listener, options)) {}

TcpClient::~TcpClient() = default;

bool TcpClient::start(const std::string& host, int port, bool async) {
  return m_impl->start(host, port, async);
}

bool TcpClient::send(const char* data, std::size_t length, std::size_t offset) {
  return m_impl->send(data, length, offset);
}

void TcpClient::stop() {
  m_impl->stop();
}

void TcpClient::shutdown() {
  m_impl->shutdown();
}

ClientState TcpClient::state() const {
  return m_impl->state();
}

bool TcpClient::waitForState(ClientState state, std::chrono::milliseconds timeout) const {
  return m_impl->waitForState(state, timeout);
}

bool TcpClient::onIoThread() const {
  return m_impl->onIoThread();
}

}  // namespace velmora::platform::tcp
