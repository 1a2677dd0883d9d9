#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

struct soap;

// The SOAP K-line service of the sandbox (path /server.cgi, operations onemin
// ... oneday), on its own thread, one request at a time.
namespace velmora::sandbox {

class KLineSoapServer {
 public:
  KLineSoapServer() = default;
  ~KLineSoapServer();
  KLineSoapServer(const KLineSoapServer&) = delete;
  KLineSoapServer& operator=(const KLineSoapServer&) = delete;

  // Binds 127.0.0.1:port (0: ephemeral) and starts serving. False with a
  // reason when the port cannot be bound.
  bool start(int port, std::uint64_t seed, std::string* error);
  int port() const { return m_port; }
  void stop();

  // Requests answered since start (for tests).
  int served() const { return m_served; }

 private:
  void run();

  ::soap* m_soap = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_served{0};
  std::uint64_t m_seed = 0;
  int m_port = 0;
};

}  // namespace velmora::sandbox
