// The SOAP services' answers, as the real clients get them: the K-line call
// and the time query each go through gSOAP to a loopback peer that answers
// with the input (a whole HTTP answer, or a SOAP body behind a fixed 200
// header), and what they return goes through the rules that use it (bars
// of the period, the server clock reading). The first byte picks the
// service and the form; never a crash, never a hang.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "client/market/kline_bar_text.h"
#include "client/market/kline_soap/kline_service_client.h"
#include "servertime/clock_offset.h"
#include "servertime/time_service_client.h"

namespace {

// Answers every connection with the current answer and closes it.
class Peer {
 public:
  Peer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      std::abort();
    m_port = ntohs(address.sin_port);
    std::thread([this] { serve(); }).detach();
  }

  int port() const { return m_port; }
  void setAnswer(std::string answer) {
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
  }

 private:
  void serve() {
    for (;;) {
      int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      readRequest(fd);
      std::string answer;
      {
        std::lock_guard lock(m_mutex);
        answer = m_answer;
      }
      for (std::size_t done = 0; done < answer.size();) {
        ssize_t n = ::send(fd, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }

  // Up to the end of the headers and the body they announce.
  static void readRequest(int fd) {
    std::string request;
    char buffer[4096];
    std::size_t need = std::string::npos;
    while (request.size() < need) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
      std::size_t end = request.find("\r\n\r\n");
      if (end != std::string::npos && need == std::string::npos) {
        std::size_t at = request.find("Content-Length:");
        std::size_t body = at == std::string::npos ? 0 : std::strtoul(request.c_str() + at + 15, nullptr, 10);
        need = end + 4 + body;
      }
    }
  }

  int m_listener = -1;
  int m_port = 0;
  std::mutex m_mutex;
  std::string m_answer;
};

std::string withHeader(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Peer peer;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  peer.setAnswer((data[0] & 2) != 0 ? input : withHeader(input));
  const std::string base = "http://127.0.0.1:" + std::to_string(peer.port());
  if ((data[0] & 1) == 0) {
    velmora::market::KLineCallSettings settings{true, 1, 1, 1};
    velmora::market::KLineServiceClient client(base + "/server.cgi", settings);
    const int period = (data[0] & 4) != 0 ? 0 : 5;
    const std::string result = client.call(period, 20261201, 20261217, "CL@CLN6@NYMEX");
    if (period == 0) {
      (void)velmora::market::parseDayBars(result, {20261201, 20261217}, "20261217");
    } else {
      (void)velmora::market::parseMinuteBars(result, {20261201, 20261217}, period);
    }
  } else {
    if (auto result = velmora::servertime::queryCurrentTime(base + "/", 1)) {
      const std::time_t now = std::time(nullptr);
      if (auto reading = velmora::servertime::readServerClock(*result, now, now)) {
        if (reading->offset <= -velmora::servertime::kSecondsPerDay ||
            reading->offset >= velmora::servertime::kSecondsPerDay)
          std::abort();
      }
    }
  }
  return 0;
}
