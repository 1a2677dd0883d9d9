#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// The sandbox's SOAP and plain-web listener (gSOAP, 127.0.0.1, its own
// thread): the time service ns1:current (the local time with a settable skew,
// "yyyy-mm-dd hh:mm:ss") and, through GET, whatever getHandler answers.
namespace velmora::sandbox {

struct WebAnswer {
  int status = 404;
  std::string contentType = "text/plain";
  std::string body;
};

class SoapService {
 public:
  // Runs on the service's thread, one request at a time; `target` is the path
  // with its query.
  using GetHandler = std::function<WebAnswer(const std::string& target)>;

  explicit SoapService(GetHandler getHandler);
  ~SoapService();
  SoapService(const SoapService&) = delete;
  SoapService& operator=(const SoapService&) = delete;

  // Binds the port (0: ephemeral) and starts serving; false with a reason.
  bool start(int port, std::string* error);
  int port() const { return m_port; }
  void stop();

  void setClockSkew(int seconds) { m_skew = seconds; }
  int clockSkew() const { return m_skew; }
  // Answer every time request with a SOAP fault (a failing service).
  void setFailing(bool failing) { m_failing = failing; }
  bool failing() const { return m_failing; }

  // The time text the service answers now.
  std::string currentTimeText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  GetHandler m_getHandler;
  std::atomic<int> m_skew{0};
  std::atomic<bool> m_failing{false};
  int m_port = 0;
};

}  // namespace velmora::sandbox
