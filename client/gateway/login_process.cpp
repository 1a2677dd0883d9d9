/*
 * Drives one login exchange. login() resets the state, restarts the TCP client, sends the request
 * after a pause and returns at once. The I/O thread's callbacks then feed the received bytes
 * through the collector and publish a LoginStatus, which the login thread polls. m_bufferLock
 * guards the collector between login()'s clear and onReceive's feed, and m_closed records that the
 * connection ended.
 */
#include "client/gateway/login_process.h"

#include <thread>

#include "client/gateway/login_gateway.h"
#include "client/gateway/login_request.h"
#include "client/gateway/user_profile.h"
#include "platform/text_codec.h"

namespace velmora::gateway {

namespace {
using platform::tcp::HandleResult;
constexpr std::chrono::milliseconds kStopWait{2000};
}  // namespace

CLoginProcess::CLoginProcess(std::chrono::milliseconds requestDelay, platform::tcp::ClientOptions options)
    : m_requestDelay(requestDelay),
      m_client(std::make_unique<platform::tcp::TcpClient>(static_cast<ITcpClientListener&>(*this), options)) {}

CLoginProcess::~CLoginProcess() {
  m_client->shutdown();
  m_client.reset();
}

int CLoginProcess::login(const std::string& host, int port, const std::string& user, const std::string& password,
                         const std::string& rangeCode) {
  m_loginStatus.store(kLoginIdle);
  if (user.empty() || password.empty()) return 1;
  auto request = buildLoginRequest(user, password, rangeCode);
  if (!request) return 1;
  // A connection left from an earlier attempt goes first.
  m_client->stop();
  m_client->waitForState(platform::tcp::ClientState::kStopped, kStopWait);
  {
    std::lock_guard lock(m_bufferLock);
    // Bytes left from an earlier reply must not be joined to this one.
    m_collector.clear();
  }
  m_closed.store(false);
  // Stored again because a callback of the stopped connection may have changed the status since
  // the first store.
  m_loginStatus.store(kLoginIdle);
  if (!m_client->start(host, port, false)) return 2;
  // This runs only after the connect succeeded, so a failing address never replaces the remembered
  // gateway.
  rememberLoginGateway(host, port);
  UserProfile::instance().beginLogin(user, password, rangeCode);
  // The request goes out m_requestDelay after the start, one second by default; a refused send
  // returns 3.
  std::this_thread::sleep_for(m_requestDelay);
  return m_client->send(*request) ? 0 : 3;
}

HandleResult CLoginProcess::onConnect(platform::tcp::TcpClient&) {
  m_loginStatus.store(kLoginConnected);
  return HandleResult::kOk;
}

HandleResult CLoginProcess::onSend(platform::tcp::TcpClient&, std::string_view) {
  return HandleResult::kOk;
}

HandleResult CLoginProcess::onReceive(platform::tcp::TcpClient&, std::string_view bytes) {
  // An empty read is taken as a lost connection.
  if (bytes.empty()) {
    m_loginStatus.store(kLoginNetworkError);
    return HandleResult::kOk;
  }
  LoginReplyCollector::Result result;
  {
    std::lock_guard lock(m_bufferLock);
    result = m_collector.feed(bytes);
  }
  switch (result.outcome) {
    case LoginReplyCollector::Outcome::kRefused:
      // Refusal and busy both empty the profile's server lists, so no servers of an earlier login
      // remain.
      UserProfile::instance().update([](ProfileFields& f) { f.serverLists = {}; });
      m_loginStatus.store(kLoginRefused);
      break;
    case LoginReplyCollector::Outcome::kBusy:
      UserProfile::instance().update([](ProfileFields& f) { f.serverLists = {}; });
      m_loginStatus.store(kLoginServerBusy);
      break;
    case LoginReplyCollector::Outcome::kComplete:
      // The GBK bytes are converted to UTF-8 before parsing. applyLoginReply writes the profile
      // first and its result becomes the status, so kLoginAccepted is seen only after the profile
      // is filled.
      m_loginStatus.store(applyLoginReply(platform::text::gbkToUtf8Lossy(result.reply), UserProfile::instance()));
      break;
    case LoginReplyCollector::Outcome::kIncomplete:
      break;
  }
  return HandleResult::kOk;
}

HandleResult CLoginProcess::onClose(platform::tcp::TcpClient& client) {
  connectionEnded(client);
  return HandleResult::kOk;
}

HandleResult CLoginProcess::onError(platform::tcp::TcpClient& client, platform::tcp::Operation, int) {
  connectionEnded(client);
  return HandleResult::kOk;
}

void CLoginProcess::connectionEnded(platform::tcp::TcpClient& client) {
  // A connection lost before the reply is a network error; one lost after
  // the reply leaves its result standing.
  int status = m_loginStatus.load();
  // For example, a close after kLoginRefused keeps -2, while a close at kLoginConnected becomes
  // -1.
  if (status == kLoginIdle || status == kLoginConnected) m_loginStatus.store(kLoginNetworkError);
  client.stop();
  m_closed.store(true);
}

}  // namespace velmora::gateway
