#pragma once

// A plain-socket peer for the sandbox tests: it sends literal wire texts and
// looks at the raw bytes that come back, without any of the client's framing
// or decoders, so that the sandbox's encoding is checked on its own.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "platform/crypto.h"
#include "platform/text_codec.h"
#include "sandbox/sandbox.h"
#include "tests/support/eventually.h"

namespace velmora::testing::wire {

using namespace std::chrono_literals;

inline std::string gbk(const std::string& utf8) {
  return platform::text::utf8ToGbkLossy(utf8);
}
inline std::string md5(const std::string& bytes) {
  return platform::crypto::md5Hex(bytes);
}

// The login digest: md5hex(GBK user + md5hex(GBK password)).
inline std::string loginDigest(const std::string& user, const std::string& password) {
  return md5(gbk(user) + md5(gbk(password)));
}
// The re-login digest: md5hex(md5hex(password) + mark + range).
inline std::string markDigest(const std::string& password, const std::string& mark, const std::string& range) {
  return md5(md5(gbk(password)) + mark + range);
}

class WireClient {
 public:
  explicit WireClient(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~WireClient() {
    if (m_fd >= 0) ::close(m_fd);
  }
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  bool connected() const { return m_connected; }

  // Sends the UTF-8 text as GBK bytes, as the client does.
  void send(const std::string& utf8) { sendRaw(gbk(utf8)); }
  void sendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  // Reads whatever arrives within `wait`; each read is kept as one piece.
  void pump(std::chrono::milliseconds wait = 0ms) {
    pollfd p{m_fd, POLLIN, 0};
    while (!m_eof && ::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
      char buffer[65536];
      ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        m_eof = true;
        break;
      }
      m_bytes.append(buffer, static_cast<std::size_t>(n));
      m_reads.emplace_back(buffer, static_cast<std::size_t>(n));
      wait = 0ms;
    }
  }

  // Everything received so far, as UTF-8.
  std::string text() const { return platform::text::gbkToUtf8Lossy(m_bytes); }
  const std::string& bytes() const { return m_bytes; }
  const std::vector<std::string>& reads() const { return m_reads; }
  void clear() {
    m_bytes.clear();
    m_reads.clear();
  }

  bool waitFor(const std::string& needle, std::chrono::milliseconds timeout = 5s) {
    return eventually(
        [&] {
          pump(5ms);
          return text().find(needle) != std::string::npos;
        },
        timeout, 1ms);
  }
  bool waitForClose(std::chrono::milliseconds timeout = 5s) {
    return eventually(
        [&] {
          pump(5ms);
          return m_eof;
        },
        timeout, 1ms);
  }
  // True when nothing at all arrives within `quiet`.
  bool silentFor(std::chrono::milliseconds quiet) {
    std::size_t before = m_bytes.size();
    pump(quiet);
    return m_bytes.size() == before;
  }

  // The payloads of the "^^N~~payload" frames received so far, as UTF-8.
  std::vector<std::string> frames() const {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
      std::size_t start = m_bytes.find("^^", at);
      std::size_t tilde = m_bytes.find("~~", start == std::string::npos ? at : start);
      if (start == std::string::npos || tilde == std::string::npos) break;
      std::size_t length = std::stoul(m_bytes.substr(start + 2, tilde - start - 2));
      if (tilde + 2 + length > m_bytes.size()) break;
      out.push_back(platform::text::gbkToUtf8Lossy(m_bytes.substr(tilde + 2, length)));
      at = tilde + 2 + length;
    }
    return out;
  }

 private:
  int m_fd = -1;
  bool m_connected = false;
  bool m_eof = false;
  std::string m_bytes;
  std::vector<std::string> m_reads;
};

// Value of "tag:" in a "#"-separated reply, the tag right behind a "#" or
// the "@" of the command word ("" when absent).
inline std::string tagValue(const std::string& text, const std::string& tag) {
  std::size_t at = std::min(text.find("#" + tag + ":"), text.find("@" + tag + ":"));
  if (at == std::string::npos) return {};
  at += tag.size() + 2;
  std::size_t end = text.find('#', at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// The "OrderInfo" pushes in the order received, each as its text without "#@".
inline std::vector<std::string> orderInfos(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = text.find("OrderInfo@", at)) != std::string::npos) {
    std::size_t end = text.find("#@", at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return out;
}

// A sandbox on ephemeral ports with the demo accounts; quotes move only when
// a test says so, unless it asks for a quote interval.
struct SandboxRun {
  explicit SandboxRun(const std::string& stateDir = "", int quoteIntervalMs = 3600000, int simIntervalMs = 0,
                      int simCustomers = 0) {
    sandbox::Options o;
    o.stateDir = stateDir;
    o.gatewayPort = 0;
    o.adminPort = 0;
    o.basePort = 0;
    o.seed = 42;
    o.seeded = true;
    o.quoteIntervalMs = quoteIntervalMs;
    o.simIntervalMs = simIntervalMs;
    o.simCustomers = simCustomers;
    o.forcedOutCloseMs = 100;
    std::string error;
    started = sandbox.start(o, &error);
    EXPECT_TRUE(started) << error;
    ports = sandbox.ports();
  }
  sandbox::Sandbox sandbox;
  sandbox::Ports ports;
  bool started = false;
};

struct Login {
  std::string reply;
  std::string mark;
  std::string range;
};

// Logs in at the gateway and returns the accepted reply.
inline Login gatewayLogin(int gatewayPort, const std::string& user, const std::string& password,
                          const std::string& rangeCode = "") {
  WireClient gateway(gatewayPort);
  gateway.send("login@uName:" + user + "#uPwd:" + loginDigest(user, password) +
               (rangeCode.empty() ? "" : "##uRange:" + rangeCode) + "#@");
  EXPECT_TRUE(gateway.waitFor("#@")) << gateway.text();
  Login login;
  login.reply = gateway.text();
  login.mark = tagValue(login.reply, "mark");
  login.range = tagValue(login.reply, "loginrange");
  return login;
}

inline std::string reloginText(const std::string& user, const std::string& password, const Login& login) {
  return "login@mark:" + markDigest(password, login.mark, login.range) + "#name:" + user +
         "#loginrange:" + login.range + "#@";
}

// Connects to an assigned server and logs in with the mark; asserts the
// acceptance and clears what was received.
inline std::unique_ptr<WireClient> assigned(int port, const std::string& user, const std::string& password,
                                            const Login& login) {
  auto c = std::make_unique<WireClient>(port);
  c->send(reloginText(user, password, login));
  EXPECT_TRUE(c->waitFor("loginresult@status:1#name:" + user + "#@")) << c->text();
  c->clear();
  return c;
}

}  // namespace velmora::testing::wire
