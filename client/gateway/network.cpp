/*
 * Runs one server connection: the TCP client's I/O thread feeds received bytes through the cutter,
 * converts each message to UTF-8, watches it for login replies and queues it. For a market
 * connection, the queue may fold pushes into the quote backlog. Readers drain the queue with
 * takeQueue after a wake event rings. Close and error events end the session and call the owner's
 * lost hook. The session flags gate requests between a reconnect and its accepted re-login.
 */
#include "client/gateway/network.h"

#include <chrono>

#include "platform/text_codec.h"

namespace velmora::gateway {

namespace {
using platform::tcp::HandleResult;
// The refusal marker is tested first, so a message carrying both markers counts as refused.
constexpr std::string_view kStatusRefused = "loginresult@status:-1";
constexpr std::string_view kStatusAccepted = "loginresult@status:1";
}  // namespace

CNetwork::CNetwork(std::size_t bufferLimit, platform::tcp::ClientOptions options)
    : m_cutter(bufferLimit),
      m_client(std::make_unique<platform::tcp::TcpClient>(static_cast<ITcpClientListener&>(*this), options)) {}

CNetwork::~CNetwork() {
  // Shutting the client down before freeing it ensures no listener event runs while the members
  // below are destroyed.
  m_client->shutdown();
  m_client.reset();
  std::lock_guard lock(m_queueLock);
  m_queue.clear();
}

bool CNetwork::start(const std::string& host, int port, bool async) {
  // A new connection always starts with the session closed; only a later expectSession and accept
  // reopen it.
  endSession();
  return m_client->start(host, port, async);
}

void CNetwork::stop() {
  endSession();
  m_client->stop();
}

void CNetwork::expectSession() {
  // Closes any open session, so requests wait until the accept of the coming re-login.
  m_sessionOpen = false;
  m_sessionPending = true;
}

void CNetwork::endSession() {
  m_sessionPending = false;
  m_sessionOpen = false;
}

platform::tcp::ClientState CNetwork::clientState() const {
  return m_client->state();
}

bool CNetwork::send(const std::string& text) {
  auto wire = platform::text::utf8ToGbk(text);
  // Text with no GBK form is not sent at all, and false is returned.
  if (!wire) return false;
  return m_client->send(*wire);
}

bool CNetwork::sendBytes(std::string_view wire) {
  return m_client->send(wire);
}

std::vector<ReceivedMessage> CNetwork::takeQueue() {
  std::lock_guard lock(m_queueLock);
  std::vector<ReceivedMessage> taken;
  // The extra slot is for the folded backlog, which goes after every queued message.
  taken.reserve(m_queue.size() + 1);
  taken.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
  m_queue.clear();
  m_queuedBytes = 0;
  if (!m_backlog.empty()) {
    ReceivedMessage folded;
    folded.text = m_backlog.take(folded.stamp);
    taken.push_back(std::move(folded));
  }
  return taken;
}

void CNetwork::addWakeEvent(const std::shared_ptr<platform::WakeEvent>& wake) {
  std::lock_guard lock(m_wakeLock);
  // Events whose readers have ended are pruned here, so the list does not grow with each new
  // reader.
  std::erase_if(m_wakeEvents, [](const auto& w) { return w.expired(); });
  m_wakeEvents.push_back(wake);
}

void CNetwork::ringWakeEvents() {
  std::lock_guard lock(m_wakeLock);
  for (const auto& w : m_wakeEvents) {
    if (auto wake = w.lock()) wake->ring();
  }
}

void CNetwork::setBacklogBound(std::size_t bytes) {
  std::lock_guard lock(m_queueLock);
  m_backlogBound = bytes;
}

// Under the buffer lock, on the I/O thread.
void CNetwork::queueMessage(const std::string& stamp, std::string text) {
  std::lock_guard queueLock(m_queueLock);
  // Once folding has started it goes on until the reader takes the queue,
  // so that the folded values stay behind everything queued before them.
  if (m_backlogBound > 0 && (m_queuedBytes > m_backlogBound || !m_backlog.empty())) {
    if (QuoteBacklog::foldable(text)) {
      std::uint64_t shedBefore = m_backlog.shedItems();
      m_backlog.fold(stamp, text);
      m_shedItems += m_backlog.shedItems() - shedBefore;
      // Stored as a steady-clock count, which CongestionReport turns back into a time point.
      m_lastFoldAt = std::chrono::steady_clock::now().time_since_epoch().count();
      return;
    }
    if (!m_backlog.empty()) {
      ReceivedMessage folded;
      folded.text = m_backlog.take(folded.stamp);
      m_queuedBytes += folded.text.size();
      m_queue.push_back(std::move(folded));
    }
  }
  m_queuedBytes += text.size();
  m_queue.push_back(ReceivedMessage{stamp, std::move(text)});
}

std::size_t CNetwork::queuedCount() const {
  std::lock_guard lock(m_queueLock);
  return m_queue.size();
}

std::string CNetwork::lastLoginReply() const {
  std::lock_guard lock(m_loginReplyLock);
  return m_lastLoginReply;
}

void CNetwork::setLostHook(LostHook hook) {
  std::lock_guard lock(m_hookLock);
  m_lostHook = std::move(hook);
}

std::size_t CNetwork::bufferedBytes() const {
  std::lock_guard lock(m_bufferLock);
  return m_cutter.buffered();
}

HandleResult CNetwork::onPrepareConnect(platform::tcp::TcpClient&) {
  // Start of the connect, used by onConnect to time the handshake.
  m_connectStartNs = std::chrono::steady_clock::now().time_since_epoch().count();
  return HandleResult::kIgnore;
}

HandleResult CNetwork::onConnect(platform::tcp::TcpClient&) {
  {
    // The bytes a lost connection left unfinished never get their end: the
    // new stream must not be glued to them.
    std::lock_guard lock(m_bufferLock);
    m_cutter.reset();
  }
  std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  m_connectMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::duration(now - m_connectStartNs.load()))
                        .count();
  // Wall-clock seconds, unlike the steady-clock values above.
  m_connectedAt =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  ++m_connects;
  return HandleResult::kOk;
}

CNetwork::LinkStats CNetwork::linkStats() const {
  return {m_connectMicros.load(), m_connectedAt.load(), m_connects.load()};
}

HandleResult CNetwork::onSend(platform::tcp::TcpClient&, std::string_view) {
  return HandleResult::kIgnore;
}

HandleResult CNetwork::onReceive(platform::tcp::TcpClient&, std::string_view bytes) {
  if (bytes.empty()) return HandleResult::kOk;
  // Every message cut from this read shares one arrival stamp.
  const std::string stamp = arrivalStamp();
  bool queued = false;
  {
    std::lock_guard bufferLock(m_bufferLock);
    m_cutter.feed(bytes, [&](std::string_view message) {
      bool refused = message.find(kStatusRefused) != std::string_view::npos;
      bool accepted = !refused && message.find(kStatusAccepted) != std::string_view::npos;
      // The markers were matched on the raw GBK bytes; the queued text is the lossy UTF-8
      // conversion.
      std::string text = platform::text::gbkToUtf8Lossy(message);
      if (accepted) {
        std::lock_guard replyLock(m_loginReplyLock);
        m_lastLoginReply = text;
      }
      // The session opens before a reader can see the accept.
      if (refused) {
        m_sessionPending = false;
      } else if (accepted && m_sessionPending.exchange(false)) {
        m_sessionOpen = true;
      }
      queueMessage(stamp, std::move(text));
      queued = true;
      // The login state is stored only after the message is queued, so a thread polling loginState
      // finds the reply already in the queue.
      if (refused) {
        m_loginState.store(kNetLoginRefused);
      } else if (accepted) {
        m_loginState.store(kNetLoginAccepted);
      }
    });
  }
  // Rung once per read, after every lock is released, and only if something was queued.
  if (queued) ringWakeEvents();
  return HandleResult::kOk;
}

HandleResult CNetwork::onClose(platform::tcp::TcpClient&) {
  connectionLost();
  return HandleResult::kOk;
}

HandleResult CNetwork::onError(platform::tcp::TcpClient&, platform::tcp::Operation, int) {
  connectionLost();
  return HandleResult::kOk;
}

void CNetwork::connectionLost() {
  endSession();
  LostHook hook;
  {
    std::lock_guard lock(m_hookLock);
    // The hook is copied under the lock and called outside it, so the hook can run without
    // m_hookLock held.
    hook = m_lostHook;
  }
  if (hook) hook();
}

}  // namespace velmora::gateway
