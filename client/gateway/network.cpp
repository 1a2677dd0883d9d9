#include "client/gateway/network.h"

#include <chrono>

#include "platform/text_codec.h"

namespace velmora::gateway {

namespace {
using platform::tcp::HandleResult;
constexpr std::string_view kStatusRefused = "loginresult@status:-1";
constexpr std::string_view kStatusAccepted = "loginresult@status:1";
}  // namespace

CNetwork::CNetwork(std::size_t bufferLimit, platform::tcp::ClientOptions options)
    : m_cutter(bufferLimit),
      m_client(std::make_unique<platform::tcp::TcpClient>(static_cast<ITcpClientListener&>(*this), options)) {}

CNetwork::~CNetwork() {
  m_client->shutdown();
  m_client.reset();
  std::lock_guard lock(m_queueLock);
  m_queue.clear();
}

bool CNetwork::start(const std::string& host, int port, bool async) {
  return m_client->start(host, port, async);
}

void CNetwork::stop() {
  m_client->stop();
}

platform::tcp::ClientState CNetwork::clientState() const {
  return m_client->state();
}

bool CNetwork::send(const std::string& text) {
  auto wire = platform::text::utf8ToGbk(text);
  if (!wire) return false;
  return m_client->send(*wire);
}

bool CNetwork::sendBytes(std::string_view wire) {
  return m_client->send(wire);
}

std::vector<ReceivedMessage> CNetwork::takeQueue() {
  std::lock_guard lock(m_queueLock);
  std::vector<ReceivedMessage> taken(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
  m_queue.clear();
  return taken;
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
  m_connectStartNs = std::chrono::steady_clock::now().time_since_epoch().count();
  return HandleResult::kIgnore;
}

HandleResult CNetwork::onConnect(platform::tcp::TcpClient&) {
  std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  m_connectMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::duration(now - m_connectStartNs.load()))
                        .count();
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
  const std::string stamp = arrivalStamp();
  std::lock_guard bufferLock(m_bufferLock);
  m_cutter.feed(bytes, [&](std::string_view message) {
    bool refused = message.find(kStatusRefused) != std::string_view::npos;
    bool accepted = !refused && message.find(kStatusAccepted) != std::string_view::npos;
    std::string text = platform::text::gbkToUtf8Lossy(message);
    {
      std::lock_guard queueLock(m_queueLock);
      m_queue.push_back(ReceivedMessage{stamp, text});
    }
    if (refused) {
      m_loginState.store(kNetLoginRefused);
    } else if (accepted) {
      {
        std::lock_guard replyLock(m_loginReplyLock);
        m_lastLoginReply = std::move(text);
      }
      m_loginState.store(kNetLoginAccepted);
    }
  });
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
  LostHook hook;
  {
    std::lock_guard lock(m_hookLock);
    hook = m_lostHook;
  }
  if (hook) hook();
}

}  // namespace velmora::gateway
