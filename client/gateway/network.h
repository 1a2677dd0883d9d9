#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "client/gateway/connection_lookup.h"
#include "client/gateway/message_cutter.h"
#include "client/gateway/quote_backlog.h"
#include "client/gateway/received_message.h"
#include "platform/tcp/tcp_client.h"
#include "platform/wake_event.h"

namespace velmora::gateway {

// loginState of a server connection.
enum NetworkLoginState : int { kNetLoginWaiting = -1, kNetLoginRefused = 0, kNetLoginAccepted = 1 };

// One connection to a server the login gateway assigned to the account. Its
// TCP client's I/O thread cuts the received bytes into messages (see
// MessageCutter), converts each from GBK to UTF-8 and queues it with its
// arrival stamp; the readers take the queue, woken by the receive event.
// The connection manager owns the object and drives reconnection from the
// close/error hook.
//
// A market data connection may bound its backlog: once the queue holds
// more text than the bound, further pushes are folded into their latest
// values (QuoteBacklog) until the reader takes the queue, and what the fold
// replaced is counted. Other connections never fold or drop a message.
//
// Locks: bufferLock guards the cutter, queueLock the queue, loginReplyLock
// lastLoginReply; the receive event holds bufferLock and takes the other two
// inside it, never the other way round; the wake hooks are rung after
// the queue lock is let go. threadLock is the owner's, for its
// connection thread; this class never takes it.
class CNetwork : public IMessageSender, private platform::tcp::ITcpClientListener {
 public:
  // Called on the I/O thread after a close or an error event. Must not
  // destroy the connection; may call start() (asynchronous) or stop().
  using LostHook = std::function<void()>;

  explicit CNetwork(std::size_t bufferLimit = MessageCutter::kDefaultLimit, platform::tcp::ClientOptions options = {});
  // Stops and destroys the client first (no event runs afterwards), then the
  // queue and the buffer go. Never from inside the hook.
  ~CNetwork() override;
  CNetwork(const CNetwork&) = delete;
  CNetwork& operator=(const CNetwork&) = delete;

  // The client's start and stop (see TcpClient); any thread.
  bool start(const std::string& host, int port, bool async);
  void stop();
  platform::tcp::ClientState clientState() const;
  platform::tcp::TcpClient& client() { return *m_client; }

  // UTF-8 text converted to GBK and queued as it is (no terminator added).
  // False when not connected or when the text has no GBK form.
  bool send(const std::string& text) override;
  // Wire bytes as they are.
  bool sendBytes(std::string_view wire);

  // Every queued message, oldest first, then the folded backlog as one
  // message; the queue is left empty. Any thread.
  std::vector<ReceivedMessage> takeQueue();
  std::size_t queuedCount() const;

  // Rung (from the I/O thread) whenever messages were queued. Held weakly:
  // a reader that ends simply lets its event go.
  void addWakeEvent(const std::shared_ptr<platform::WakeEvent>& wake);

  // Market data only: fold pushes once more than `bytes` of text wait; 0
  // (the default) never folds.
  void setBacklogBound(std::size_t bytes);
  // Push items the fold dropped for a later value, since the start.
  std::uint64_t shedItems() const { return m_shedItems.load(); }
  // Steady-clock time of the last fold (nanoseconds since its epoch), 0 none.
  std::int64_t lastFoldAt() const { return m_lastFoldAt.load(); }

  // Text of the last message that carried "loginresult@status:1".
  std::string lastLoginReply() const;

  // -1 waiting for a login reply (initial), 0 refused, 1 logged in. Set to
  // -1 by the owner before it sends a login; set by the receive event when a
  // message carries "loginresult@status:-1" (0) or "loginresult@status:1" (1).
  int loginState() const { return m_loginState.load(); }
  void setLoginState(int state) { m_loginState.store(state); }

  // The session gate of requests. The owner calls expectSession() just
  // before it sends the re-login to the assigned server; the accept of that
  // login opens the session, and a refusal, close, error, start or stop
  // ends it. Requests go out only while the session is open, so nothing is
  // written between a reconnect and its re-login (the server would drop it).
  void expectSession();
  bool sessionOpen() const { return m_sessionOpen.load(); }

  std::mutex& threadLock() { return m_threadLock; }

  void setLostHook(LostHook hook);

  // Bytes waiting in the cutter for the rest of a message.
  std::size_t bufferedBytes() const;

  // How the link came up: the time from the start of the last connect to the
  // connected event (one TCP handshake, plus the name lookup for a host
  // name), when that connect ended, and how many connects succeeded.
  struct LinkStats {
    std::int64_t connectMicros = -1;  // -1: never connected
    std::int64_t connectedAt = 0;     // seconds since 1970
    int connects = 0;
  };
  LinkStats linkStats() const;

 private:
  platform::tcp::HandleResult onPrepareConnect(platform::tcp::TcpClient&) override;
  platform::tcp::HandleResult onConnect(platform::tcp::TcpClient&) override;
  platform::tcp::HandleResult onSend(platform::tcp::TcpClient&, std::string_view) override;
  platform::tcp::HandleResult onReceive(platform::tcp::TcpClient&, std::string_view bytes) override;
  platform::tcp::HandleResult onClose(platform::tcp::TcpClient&) override;
  platform::tcp::HandleResult onError(platform::tcp::TcpClient&, platform::tcp::Operation, int) override;
  void connectionLost();
  void endSession();
  // Queues one cut message, or folds it into the backlog; under bufferLock.
  void queueMessage(const std::string& stamp, std::string text);
  void ringWakeEvents();

  mutable std::mutex m_bufferLock;
  MessageCutter m_cutter;
  mutable std::mutex m_queueLock;
  std::deque<ReceivedMessage> m_queue;
  std::size_t m_queuedBytes = 0;
  std::size_t m_backlogBound = 0;
  QuoteBacklog m_backlog;
  std::atomic<std::uint64_t> m_shedItems{0};
  std::atomic<std::int64_t> m_lastFoldAt{0};
  std::mutex m_wakeLock;
  std::vector<std::weak_ptr<platform::WakeEvent>> m_wakeEvents;
  mutable std::mutex m_loginReplyLock;
  std::string m_lastLoginReply;
  std::atomic<int> m_loginState{kNetLoginWaiting};
  std::atomic<bool> m_sessionPending{false};
  std::atomic<bool> m_sessionOpen{false};
  std::mutex m_threadLock;
  std::mutex m_hookLock;
  LostHook m_lostHook;
  std::atomic<std::int64_t> m_connectStartNs{0};
  std::atomic<std::int64_t> m_connectMicros{-1};
  std::atomic<std::int64_t> m_connectedAt{0};
  std::atomic<int> m_connects{0};
  std::unique_ptr<platform::tcp::TcpClient> m_client;
};

}  // namespace velmora::gateway
