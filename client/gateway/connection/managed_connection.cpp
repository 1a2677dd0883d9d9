#include "client/gateway/connection/managed_connection.h"

#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "client/gateway/connection/relogin_messages.h"
#include "client/gateway/connection/session_sender.h"
#include "platform/stop_event.h"

namespace velmora::gateway {

using platform::tcp::ClientState;
using Clock = std::chrono::steady_clock;

struct ManagedConnection::State {
  std::shared_ptr<CNetwork> network = std::make_shared<CNetwork>();
  std::shared_ptr<IMessageSender> requests = std::make_shared<SessionSender>(network);
  CredentialSource credentials;
  GatewaySource gateway;
  ConnectionTimings timings;

  mutable std::mutex recordMutex;  // record and mark change on a fallback re-login
  ServerRecord record;
  std::string mark;

  std::atomic<bool> running{false};
  std::atomic<bool> started{false};
  std::atomic<bool> skipFirstWait{true};
  platform::StopEvent stopEvent;

  // Guarded by the connection's threadLock.
  bool threadAllowed = true;
  bool threadAlive = false;
  std::condition_variable_any threadEnded;

  // A wait of the connection thread; true when it should end now.
  bool pause(std::chrono::milliseconds d) const { return stopEvent.waitFor(d) || !running; }
  bool shouldEnd() const { return stopEvent.isSet() || !running; }
};

ManagedConnection::ManagedConnection(ServerRecord record, std::string mark, CredentialSource credentials,
                                     GatewaySource gateway, ConnectionTimings timings)
    : m_state(std::make_shared<State>()) {
  m_state->record = std::move(record);
  m_state->mark = std::move(mark);
  m_state->credentials = std::move(credentials);
  m_state->gateway = std::move(gateway);
  m_state->timings = timings;
  std::weak_ptr<State> weak = m_state;
  m_state->network->setLostHook([weak] {
    if (auto state = weak.lock()) launchThread(state);
  });
}

ManagedConnection::~ManagedConnection() {
  stop();
  m_state->network->setLostHook(nullptr);
}

void ManagedConnection::start() {
  if (m_state->started.exchange(true)) return;
  m_state->stopEvent.reset();
  m_state->running = true;
  {
    std::lock_guard lock(m_state->network->threadLock());
    m_state->threadAllowed = true;
  }
  launchThread(m_state);
}

void ManagedConnection::launchThread(const std::shared_ptr<State>& state) {
  std::lock_guard lock(state->network->threadLock());
  if (!state->running || state->threadAlive || !state->threadAllowed) return;
  state->threadAllowed = false;
  state->threadAlive = true;
  std::thread([state] {
    threadMain(state);
    {
      std::lock_guard endLock(state->network->threadLock());
      state->threadAlive = false;
      state->threadAllowed = true;
      state->threadEnded.notify_all();
    }
    // A loss that arrived while this thread was finishing found it still
    // alive and started nothing; start the next one here.
    if (state->running && state->network->clientState() != ClientState::kStarted) launchThread(state);
  }).detach();
}

void ManagedConnection::requestStop() {
  auto& s = *m_state;
  if (!s.started) return;
  s.running = false;
  s.stopEvent.set();
  // Closing the socket makes a connect or read in progress return.
  s.network->stop();
}

void ManagedConnection::stop() {
  auto& s = *m_state;
  if (s.started) requestStop();
  if (s.started.exchange(false)) {
    std::unique_lock lock(s.network->threadLock());
    s.threadAllowed = false;
    s.threadEnded.wait_for(lock, s.timings.stopBound, [&] { return !s.threadAlive; });
    // A thread still alive here stays detached; it owns its state.
  }
  s.network->stop();
}

void ManagedConnection::threadMain(const std::shared_ptr<State>& state) {
  State& s = *state;
  CNetwork& net = *s.network;
  const auto& t = s.timings;

  for (;;) {
    // 1-2: drop the old connection, pause, wait until it is closed.
    net.stop();
    if (s.skipFirstWait.exchange(false)) {
      if (s.shouldEnd()) return;
    } else if (s.pause(t.reconnectPause)) {
      return;
    }
    while (net.clientState() != ClientState::kStopped) {
      if (s.pause(t.stoppedPoll)) return;
      net.stop();
    }

    // 3-4: connect to the assigned server.
    ServerRecord record;
    std::string mark;
    {
      std::lock_guard lock(s.recordMutex);
      record = s.record;
      mark = s.mark;
    }
    if (!net.start(record.host(), record.portNumber(), true)) continue;
    bool connected = false;
    for (int i = 0; i < t.connectSteps && !connected; ++i) {
      connected = net.clientState() == ClientState::kStarted;
      if (!connected && s.pause(t.connectStep)) return;
    }
    if (!connected) continue;
    if (s.pause(t.afterConnect)) return;

    // 5-6: re-login with the mark.
    auto credentials = s.credentials();
    net.setLoginState(kNetLoginWaiting);
    net.expectSession();
    net.send(markReloginText(credentials.userName, credentials.password, mark, record));
    bool lost = false;
    for (auto deadline = Clock::now() + t.loginWait; Clock::now() < deadline && net.loginState() != kNetLoginRefused;) {
      if (net.loginState() == kNetLoginAccepted && net.clientState() == ClientState::kStarted) return;
      // Dropped before the answer was seen: reconnect to the same server. Not
      // a refusal, so not the gateway's business (for a market name it would
      // hand out the market data server in place of a depth server).
      lost = net.clientState() != ClientState::kStarted;
      if (lost) break;
      if (s.pause(t.loginStep)) return;
    }
    if (lost) continue;

    // 7: fallback re-login at the login gateway until it assigns a server.
    for (;;) {
      net.stop();
      if (s.pause(t.fallbackPause)) return;
      while (net.clientState() != ClientState::kStopped) {
        if (s.pause(t.stoppedPoll)) return;
      }
      auto gateway = s.gateway ? s.gateway() : std::nullopt;
      if (!gateway || !net.start(gateway->host, gateway->port, false)) {
        // Nothing to connect to now: pause as a reconnect does, never spin.
        if (s.pause(t.reconnectPause)) return;
        continue;
      }
      if (s.pause(t.fallbackSettle)) return;
      credentials = s.credentials();
      net.setLoginState(kNetLoginWaiting);
      net.send(fallbackReloginText(credentials.userName, credentials.password, record.role(), credentials.rangeCode));
      bool accepted = false;
      for (auto deadline = Clock::now() + t.loginWait; Clock::now() < deadline;) {
        int loginState = net.loginState();
        if (loginState == kNetLoginAccepted) {
          accepted = true;
          break;
        }
        if (loginState == kNetLoginRefused) break;
        if (s.pause(t.loginStep)) return;
      }
      if (!accepted) continue;
      auto assignment = parseFallbackReply(net.lastLoginReply(), record);
      if (!assignment) continue;
      std::lock_guard lock(s.recordMutex);
      s.record = assignment->record;
      if (assignment->hasMark) s.mark = assignment->mark;
      break;  // connect to the new host and port
    }
  }
}

bool ManagedConnection::isStarted() const {
  return m_state->started;
}

bool ManagedConnection::isConnected() const {
  return m_state->network->clientState() == ClientState::kStarted;
}

bool ManagedConnection::threadRunning() const {
  std::lock_guard lock(m_state->network->threadLock());
  return m_state->threadAlive;
}

std::shared_ptr<CNetwork> ManagedConnection::network() const {
  return m_state->network;
}

std::shared_ptr<IMessageSender> ManagedConnection::requestSender() const {
  return m_state->requests;
}

ServerRecord ManagedConnection::record() const {
  std::lock_guard lock(m_state->recordMutex);
  return m_state->record;
}

std::string ManagedConnection::mark() const {
  std::lock_guard lock(m_state->recordMutex);
  return m_state->mark;
}

}  // namespace velmora::gateway
