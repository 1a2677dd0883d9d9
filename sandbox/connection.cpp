/*
 * Wraps one accepted TCP socket. Bytes read are cut into requests, queued, and handed to the
 * handler at most kRequestsPerTurn per turn, while outgoing text is framed, checked against
 * kMaxQueuedBytes and written chunk by chunk, with optional pauses between chunks. The flags
 * m_reading, m_writing, m_holding, m_closeWhenSent and m_closed are shared by the read, deliver,
 * write and timer paths. Each completion captures a shared_ptr, so the object must be owned by a
 * shared_ptr before start().
 */
#include "sandbox/connection.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora::sandbox {

namespace {

// Table shared by roleName and roleFromName. Both scan it linearly.
constexpr std::array<std::pair<ServerRole, std::string_view>, 7> kRoles = {{
    {ServerRole::Gateway, "gateway"},
    {ServerRole::Trade, "trade"},
    {ServerRole::Query, "query"},
    {ServerRole::ProxyTrade, "proxytrade"},
    {ServerRole::ProxyQuery, "proxyquery"},
    {ServerRole::Market, "market"},
    {ServerRole::Depth, "depth"},
}};

}  // namespace

std::string_view roleName(ServerRole role) {
  for (const auto& [r, name] : kRoles) {
    if (r == role) return name;
  }
  // A role missing from the table falls back to "gateway".
  return "gateway";
}

// Matching is exact and case-sensitive. On an unknown name, role is left unchanged.
bool roleFromName(std::string_view name, ServerRole& role) {
  for (const auto& [r, n] : kRoles) {
    if (n == name) {
      role = r;
      return true;
    }
  }
  return false;
}

Connection::Connection(asio::ip::tcp::socket socket, std::uint64_t id, ServerRole role, std::string market,
                       wire::Framing framing, Handler& handler)
    : m_socket(std::move(socket)),
      m_writePause(m_socket.get_executor()),
      m_flushTimer(m_socket.get_executor()),
      m_holdTimer(m_socket.get_executor()),
      m_id(id),
      m_role(role),
      m_market(std::move(market)),
      m_framing(framing),
      m_handler(handler) {}

void Connection::start() {
  asio::error_code ignored;
  // Disables Nagle so small replies and split pieces are not held back. A failure to set the
  // option is ignored.
  m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  read();
}

void Connection::read() {
  // Keeps at most one read outstanding. Reading stays stopped while requests are held or after
  // close.
  if (m_reading || m_holding || m_closed) return;
  m_reading = true;
  m_socket.async_read_some(asio::buffer(m_input), [self = shared_from_this()](asio::error_code ec, std::size_t n) {
    self->m_reading = false;
    // Completions that arrive after close(), including those aborted by closing the socket, are
    // dropped.
    if (self->m_closed) return;
    if (ec) {
      self->close();
      return;
    }
    std::vector<std::string> requests;
    // The cutter keeps a partial request between reads. Only complete requests come out here.
    self->m_cutter.append(std::string_view(self->m_input.data(), n), requests);
    for (auto& r : requests) self->m_requests.push_back(std::move(r));
    self->deliver(true);
  });
}

void Connection::deliver(bool readOn) {
  std::size_t handled = 0;
  while (!m_requests.empty() && !m_holding && !m_closed) {
    // Example: with 20 queued, 16 are handled. The 17th pass posts a continuation and returns
    // without reading, so the last 4 run in a later turn before new bytes are read.
    if (handled++ == kRequestsPerTurn) {
      // Reading waits until these are done: a fast sender is slowed down
      // by its own backlog, not by everyone else's.
      if (!m_turnPosted) {
        // Keeps a single continuation pending at a time.
        m_turnPosted = true;
        asio::post(m_socket.get_executor(), [self = shared_from_this()] {
          self->m_turnPosted = false;
          if (!self->m_closed) self->deliver(true);
        });
      }
      return;
    }
    // Popped before onRequest, because the handler may hold, clear the queue or close from inside
    // this loop.
    std::string request = std::move(m_requests.front());
    m_requests.pop_front();
    m_handler.onRequest(*this, wire::fromWire(request));
  }
  if (m_closed || m_holding) return;
  // If no byte follows within kTailQuiet, the flush timer takes the unterminated tail as a
  // request. Re-arming restarts the quiet period.
  if (m_cutter.hasOpenTail()) {
    armFlush();
  } else {
    m_flushTimer.cancel();
  }
  if (readOn) read();
}

void Connection::armFlush() {
  // expires_after cancels any pending wait, so only the latest arming flushes.
  m_flushTimer.expires_after(kTailQuiet);
  m_flushTimer.async_wait([self = shared_from_this()](asio::error_code ec) {
    if (ec || self->m_closed) return;
    std::vector<std::string> requests;
    self->m_cutter.flush(requests);
    for (auto& r : requests) self->m_requests.push_back(std::move(r));
    self->deliver(false);
  });
}

void Connection::holdRequests(std::chrono::milliseconds delay) {
  if (m_closed || m_closeWhenSent) return;
  // Set before the timer so that deliver's loop stops at once, even when this is called from
  // onRequest inside that loop.
  m_holding = true;
  // A second call re-arms the timer, so the hold ends `delay` after the latest call.
  m_holdTimer.expires_after(delay);
  m_holdTimer.async_wait([self = shared_from_this()](asio::error_code ec) {
    if (ec || self->m_closed || self->m_closeWhenSent) return;
    self->m_holding = false;
    self->deliver(true);
  });
}

void Connection::closeAfterSending() {
  if (m_closed) return;
  // m_holding blocks further delivery and reading. If a write chain is running, write() closes
  // when the queue empties.
  m_closeWhenSent = true;
  m_holding = true;
  m_requests.clear();
  if (!m_writing) close();
}

void Connection::send(std::string_view utf8Text, const std::vector<std::size_t>& splitAt) {
  if (m_closed) return;
  std::string bytes = wire::frame(utf8Text, m_framing);
  // Example: with 4,000,000 bytes queued, a 200,000-byte frame exceeds 4,194,304, so the whole
  // connection closes.
  if (m_queued + bytes.size() > kMaxQueuedBytes) {
    close();
    return;
  }
  m_queued += bytes.size();
  std::vector<std::size_t> cuts;
  // Offsets at 0 or at or past the end would make empty pieces, so they are dropped.
  for (std::size_t at : splitAt) {
    if (at > 0 && at < bytes.size()) cuts.push_back(at);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::size_t from = 0;
  for (std::size_t at : cuts) {
    // Example: 100 bytes split at {60, 30, 30} gives pieces 0–30 with no pause, then 30–60 and
    // 60–100, each after kSplitPause.
    m_output.push_back({bytes.substr(from, at - from), from == 0 ? std::chrono::milliseconds(0) : kSplitPause});
    from = at;
  }
  m_output.push_back({bytes.substr(from), from == 0 ? std::chrono::milliseconds(0) : kSplitPause});
  if (!m_writing) write();
}

void Connection::write() {
  // Ends the chain so that the next send restarts it, and completes a pending closeAfterSending.
  if (m_closed || m_output.empty()) {
    m_writing = false;
    if (m_closeWhenSent) close();
    return;
  }
  m_writing = true;
  Chunk& chunk = m_output.front();
  if (chunk.pause.count() > 0) {
    m_writePause.expires_after(chunk.pause);
    // Zeroed before waiting, so the resumed write() sends the chunk instead of pausing again.
    chunk.pause = std::chrono::milliseconds(0);
    m_writePause.async_wait([self = shared_from_this()](asio::error_code ec) {
      if (ec || self->m_closed) return;
      self->write();
    });
    return;
  }
  // The chunk stays in m_output until this completion pops it, so the buffer outlives the write.
  asio::async_write(m_socket, asio::buffer(chunk.bytes),
                    [self = shared_from_this()](asio::error_code ec, std::size_t written) {
                      if (self->m_closed) return;
                      if (ec) {
                        self->close();
                        return;
                      }
                      self->m_queued -= std::min(self->m_queued, written);
                      self->m_output.pop_front();
                      self->write();
                    });
}

void Connection::later(std::chrono::milliseconds delay, std::function<void(Connection&)> action) {
  auto now = std::chrono::steady_clock::now();
  // Drops expired timers so that m_timers does not grow. It is kept only so close() can cancel
  // pending ones.
  std::erase_if(m_timers, [&](const auto& t) { return t->expiry() < now; });
  auto timer = std::make_shared<asio::steady_timer>(m_socket.get_executor(), delay);
  m_timers.push_back(timer);
  // The handler holds its own copy of the timer pointer, so pruning it from m_timers does not end
  // the wait.
  timer->async_wait([self = shared_from_this(), timer, action = std::move(action)](asio::error_code ec) {
    if (ec || self->m_closed) return;
    action(*self);
  });
}

void Connection::close() {
  if (m_closed) return;
  // Set first, so that every completion triggered by the shutdown and cancels below finds m_closed
  // and returns.
  m_closed = true;
  asio::error_code ignored;
  m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  m_socket.close(ignored);
  m_writePause.cancel();
  m_flushTimer.cancel();
  m_holdTimer.cancel();
  for (auto& timer : m_timers) timer->cancel();
  m_timers.clear();
  asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->m_handler.onClosed(*self); });
}

}  // namespace velmora::sandbox
