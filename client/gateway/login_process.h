#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "client/gateway/login_reply.h"
#include "client/gateway/login_reply_collector.h"
#include "platform/tcp/tcp_client.h"

namespace velmora::gateway {

// The login exchange with the login gateway: one per process, owned by the
// main window. login() runs on the login thread; the reply is handled on the
// TCP client's I/O thread, which fills UserProfile before it publishes
// kLoginAccepted.
class CLoginProcess : private platform::tcp::ITcpClientListener {
 public:
  static constexpr std::chrono::milliseconds kRequestDelay{1000};

  // `requestDelay`: pause between the connect and the request.
  explicit CLoginProcess(std::chrono::milliseconds requestDelay = kRequestDelay,
                         platform::tcp::ClientOptions options = {});
  ~CLoginProcess() override;
  CLoginProcess(const CLoginProcess&) = delete;
  CLoginProcess& operator=(const CLoginProcess&) = delete;

  // One attempt, on the calling thread (never the I/O thread). loginStatus
  // becomes kLoginIdle; then returns 1 when user or password is empty or the
  // request cannot be built, 2 when the connect failed, 3 when the send was
  // refused, 0 when the request went out (the reply then moves loginStatus).
  // Remembers host and port as the login gateway and stores user, password
  // and range code in UserProfile.
  int login(const std::string& host, int port, const std::string& user, const std::string& password,
            const std::string& rangeCode);

  // See LoginStatus. Written by the I/O thread, read by the login thread.
  int loginStatus() const { return m_loginStatus.load(); }
  // Set when the connection was closed or failed.
  bool closed() const { return m_closed.load(); }

  void stop() { m_client->stop(); }
  platform::tcp::TcpClient& client() { return *m_client; }

 private:
  platform::tcp::HandleResult onConnect(platform::tcp::TcpClient&) override;
  platform::tcp::HandleResult onSend(platform::tcp::TcpClient&, std::string_view) override;
  platform::tcp::HandleResult onReceive(platform::tcp::TcpClient&, std::string_view bytes) override;
  platform::tcp::HandleResult onClose(platform::tcp::TcpClient&) override;
  platform::tcp::HandleResult onError(platform::tcp::TcpClient&, platform::tcp::Operation, int) override;
  void connectionEnded(platform::tcp::TcpClient& client);

  const std::chrono::milliseconds m_requestDelay;
  std::atomic<int> m_loginStatus{kLoginIdle};
  std::atomic<bool> m_closed{false};
  std::mutex m_bufferLock;
  LoginReplyCollector m_collector;
  std::unique_ptr<platform::tcp::TcpClient> m_client;
};

}  // namespace velmora::gateway
