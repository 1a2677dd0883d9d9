/*
 * Runs a loopback TCP server on its own asio thread. The constructor binds an ephemeral port and
 * starts an accept loop. Each accepted socket becomes a numbered Connection with its own read
 * loop, which appends to that connection's received bytes and then calls the hook. Callers on
 * other threads read this state under one mutex and wait on one condition variable; every accept,
 * read and client close signals it. send, close and reset post their work to the I/O thread, which
 * alone drives each connection's writes. HangingListener and unusedLoopbackPort use plain sockets
 * for the stalled and refused cases.
 */
#include "tests/support/scripted_peer.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>

namespace velmora::testing {

namespace {
using asio::ip::tcp;
}

// Holds the io_context and its thread, the listening socket, and every connection in accept order;
// shared_ptrs keep a Connection alive while one of its handlers is pending.
struct ScriptedPeer::Impl {
  struct Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<char, 16384> readBuffer{};
    std::deque<std::string> writeQueue;  // I/O thread only
    // True while an async_write is in flight. send starts writeNext only when this is false, so
    // two writes on one socket never overlap.
    bool writing = false;
    // Set by close(); writeNext closes the socket once the queue runs dry.
    bool closeAfterWrites = false;
    // Cleared under the mutex when the peer closes the socket itself, so the failing read that
    // follows is not taken for a client close.
    bool open = true;
    // Under the peer's mutex.
    std::string received;
    bool closedByClient = false;
  };

  Impl(ScriptedPeer& owner, ReceiveHook hook)
      : m_owner(owner),
        m_hook(std::move(hook)),
        m_work(asio::make_work_guard(m_io)),
        m_acceptor(m_io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    // Port 0 was asked for, so the kernel's chosen port is read back here and never changes
    // afterwards.
    m_port = m_acceptor.local_endpoint().port();
    // The first accept is queued before the thread starts, so run() finds work at once.
    acceptNext();
    m_thread = std::thread([this] { m_io.run(); });
  }

  // Closing everything lets every pending operation finish, so the thread
  // runs out of work and ends.
  ~Impl() {
    asio::post(m_io, [this] {
      std::error_code ignored;
      m_acceptor.close(ignored);
      std::lock_guard lock(m_mutex);
      for (auto& c : m_connections) {
        c->open = false;
        c->socket.close(ignored);
      }
    });
    // The work guard is dropped only after the close is posted. Once it is gone, run() returns
    // when the posted close and all handlers it aborts have finished.
    m_work.reset();
    m_thread.join();
  }

  void acceptNext() {
    m_acceptor.async_accept([this](const std::error_code& ec, tcp::socket socket) {
      if (ec) return;
      auto connection = std::make_shared<Connection>(std::move(socket));
      std::size_t index = 0;
      {
        // The index is taken under the same lock as the push, so it always equals the connection's
        // position and numbering follows accept order.
        std::lock_guard lock(m_mutex);
        index = m_connections.size();
        m_connections.push_back(connection);
      }
      m_changed.notify_all();
      readNext(index, connection);
      // Re-armed on every success; once the acceptor is closed, ec is set and the loop ends.
      acceptNext();
    });
  }

  void readNext(std::size_t index, const std::shared_ptr<Connection>& c) {
    c->socket.async_read_some(asio::buffer(c->readBuffer), [this, index, c](const std::error_code& ec, std::size_t n) {
      if (ec) {
        {
          std::lock_guard lock(m_mutex);
          // Example: after reset(1), open is false, so the aborted read leaves closedByClient
          // false. A FIN or RST from the client while open sets it true.
          c->closedByClient = c->open;
        }
        m_changed.notify_all();
        return;
      }
      // The bytes and the hook are copied under the lock and the hook runs without it, so the hook
      // may call any public method, each of which takes the lock.
      std::string all;
      ReceiveHook hook;
      {
        std::lock_guard lock(m_mutex);
        c->received.append(c->readBuffer.data(), n);
        all = c->received;
        hook = m_hook;
      }
      m_changed.notify_all();
      // The hook sees everything so far. If reads bring "GE" then "T /", the second call gets "GET
      // /".
      if (hook) hook(m_owner, index, all);
      // The next read starts only after the hook returns, so hook calls for one connection never
      // overlap.
      readNext(index, c);
    });
  }

  // Waits (bounded) for the connection to be accepted: a client's connect
  // can return before the peer's thread has taken the connection.
  std::shared_ptr<Connection> at(std::size_t index) const {
    std::unique_lock lock(m_mutex);
    // Gives up after kWait and returns null; send, close and reset then do nothing.
    m_changed.wait_for(lock, kWait, [&] { return index < m_connections.size(); });
    return index < m_connections.size() ? m_connections[index] : nullptr;
  }

  void writeNext(const std::shared_ptr<Connection>& c) {
    if (!c->open) return;
    if (c->writeQueue.empty()) {
      c->writing = false;
      if (c->closeAfterWrites) closeNow(c, false);
      return;
    }
    c->writing = true;
    // The shared_ptr keeps the bytes alive until the completion handler runs, since the queue
    // entry is already popped.
    auto bytes = std::make_shared<std::string>(std::move(c->writeQueue.front()));
    c->writeQueue.pop_front();
    asio::async_write(c->socket, asio::buffer(*bytes), [this, c, bytes](const std::error_code& ec, std::size_t) {
      if (ec) {
        c->writing = false;
        return;
      }
      writeNext(c);
    });
  }

  void closeNow(const std::shared_ptr<Connection>& c, bool abortive) {
    if (!c->open) return;
    std::error_code ignored;
    if (abortive) {
      // A zero linger makes the close that follows send RST instead of FIN.
      c->socket.set_option(asio::socket_base::linger(true, 0), ignored);
    } else {
      // Sends FIN in both directions before the close, for an orderly end.
      c->socket.shutdown(tcp::socket::shutdown_both, ignored);
    }
    {
      // open is written under the lock because readNext's error path reads it there.
      std::lock_guard lock(m_mutex);
      c->open = false;
    }
    c->socket.close(ignored);
  }

  ScriptedPeer& m_owner;
  ReceiveHook m_hook;  // under m_mutex
  asio::io_context m_io;
  asio::executor_work_guard<asio::io_context::executor_type> m_work;
  tcp::acceptor m_acceptor;
  int m_port = 0;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<std::shared_ptr<Connection>> m_connections;
};

// Passes *this so the hook receives the public object and can call send or close from inside.
ScriptedPeer::ScriptedPeer(ReceiveHook hook) : m_impl(std::make_unique<Impl>(*this, std::move(hook))) {}

ScriptedPeer::~ScriptedPeer() = default;

int ScriptedPeer::port() const {
  return m_impl->m_port;
}

void ScriptedPeer::setReceiveHook(ReceiveHook hook) {
  std::lock_guard lock(m_impl->m_mutex);
  // readNext copies the hook before each call, so a new hook takes effect from the next read.
  m_impl->m_hook = std::move(hook);
}

std::size_t ScriptedPeer::connectionCount() const {
  std::lock_guard lock(m_impl->m_mutex);
  return m_impl->m_connections.size();
}

// wait_for checks the predicate first, so this returns true at once if enough connections already
// exist, and false on timeout.
bool ScriptedPeer::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_impl->m_mutex);
  return m_impl->m_changed.wait_for(lock, timeout, [&] { return m_impl->m_connections.size() >= count; });
}

std::string ScriptedPeer::received(std::size_t connection) const {
  std::lock_guard lock(m_impl->m_mutex);
  auto& all = m_impl->m_connections;
  // An index not yet accepted gives an empty string, not an error.
  return connection < all.size() ? all[connection]->received : std::string();
}

bool ScriptedPeer::waitForReceived(std::size_t connection, std::string_view text,
                                   std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_impl->m_mutex);
  return m_impl->m_changed.wait_for(lock, timeout, [&] {
    auto& all = m_impl->m_connections;
    return connection < all.size() && all[connection]->received.find(text) != std::string::npos;
  });
}

bool ScriptedPeer::waitForReceivedBytes(std::size_t connection, std::size_t count,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_impl->m_mutex);
  return m_impl->m_changed.wait_for(lock, timeout, [&] {
    auto& all = m_impl->m_connections;
    return connection < all.size() && all[connection]->received.size() >= count;
  });
}

void ScriptedPeer::send(std::size_t connection, std::string bytes) {
  // Blocks the calling thread (up to kWait) until the connection exists; the queueing itself
  // happens on the I/O thread.
  auto c = m_impl->at(connection);
  if (!c) return;
  asio::post(m_impl->m_io, [impl = m_impl.get(), c, b = std::move(bytes)]() mutable {
    c->writeQueue.push_back(std::move(b));
    // Starts the write chain only when idle; otherwise the running chain reaches this entry in
    // order.
    if (!c->writing) impl->writeNext(c);
  });
}

void ScriptedPeer::close(std::size_t connection) {
  auto c = m_impl->at(connection);
  if (!c) return;
  asio::post(m_impl->m_io, [impl = m_impl.get(), c] {
    c->closeAfterWrites = true;
    // When a write is in flight, the close waits for writeNext to drain the queue and call
    // closeNow.
    if (!c->writing) impl->closeNow(c, false);
  });
}

void ScriptedPeer::reset(std::size_t connection) {
  auto c = m_impl->at(connection);
  if (!c) return;
  // Runs at once, without waiting for queued writes.
  asio::post(m_impl->m_io, [impl = m_impl.get(), c] { impl->closeNow(c, true); });
}

bool ScriptedPeer::closedByClient(std::size_t connection) const {
  std::lock_guard lock(m_impl->m_mutex);
  auto& all = m_impl->m_connections;
  return connection < all.size() && all[connection]->closedByClient;
}

bool ScriptedPeer::waitForClientClose(std::size_t connection, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_impl->m_mutex);
  return m_impl->m_changed.wait_for(lock, timeout, [&] {
    auto& all = m_impl->m_connections;
    return connection < all.size() && all[connection]->closedByClient;
  });
}

// Waits until the I/O thread has closed the acceptor, so a connect made after this returns is
// refused.
void ScriptedPeer::stopListening() {
  std::promise<void> done;
  asio::post(m_impl->m_io, [impl = m_impl.get(), &done] {
    std::error_code ignored;
    impl->m_acceptor.close(ignored);
    done.set_value();
  });
  done.get_future().wait();
}

int unusedLoopbackPort() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  // The acceptor is destroyed at return, which releases the port it was given.
  return acceptor.local_endpoint().port();
}

HangingListener::HangingListener() {
  m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
  ::listen(m_listener, 0);
  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  // getsockname fills in the port the kernel chose for the bind to port 0.
  m_port = ntohs(address.sin_port);
  // The kernel keeps one more than the backlog; a few connects that are
  // never accepted fill it, and later SYNs are dropped.
  for (int i = 0; i < 3; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ::fcntl(s, F_SETFL, O_NONBLOCK);
    ::connect(s, reinterpret_cast<sockaddr*>(&address), length);
    m_fillers.push_back(s);
  }
  // Gives the three non-blocking connects time to reach the listen queue before a test connects.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

HangingListener::~HangingListener() {
  for (int s : m_fillers) ::close(s);
  ::close(m_listener);
}

}  // namespace velmora::testing
