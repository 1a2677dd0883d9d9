/*
 * Tests the SOAP time query against a loopback server that answers exactly one connection.
 * OneShotHttpServer binds a free port in its constructor, accepts on a background thread, reads
 * the request until the envelope closes, and replies with a body whose ENDPOINT placeholders
 * become its own address. Its destructor joins that thread, so a client must connect before the
 * server leaves scope, or the join waits on accept. One test checks that the parsed result comes
 * back and that the request names the "current" operation; the other checks that an unreachable
 * port gives a result that tests false.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

#include "servertime/time_service_client.h"

namespace {

// Answers one HTTP request with `body` as a SOAP response and records the request.
class OneShotHttpServer {
 public:
  explicit OneShotHttpServer(std::string body) : m_body(std::move(body)) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(m_fd, 1);
    socklen_t len = sizeof addr;
    // The value-initialized sin_port was 0, so bind let the system pick a free port; getsockname
    // reads the chosen port back so tests can build the endpoint.
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // The thread starts after m_port is set, because serve() puts m_port into the endpoint text.
    m_thread = std::thread([this] { serve(); });
  }
  ~OneShotHttpServer() {
    // Joining first keeps the listening socket open for as long as serve() may still be in accept.
    m_thread.join();
    close(m_fd);
  }
  int port() const { return m_port; }
  const std::string& request() const { return m_request; }

 private:
  void serve() {
    int c = accept(m_fd, nullptr, nullptr);
    char buf[4096];
    // Read until the end of the envelope.
    while (m_request.find("Envelope>") == std::string::npos) {
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      m_request.append(buf, static_cast<std::size_t>(n));
    }
    // The service's namespace is its own address.
    std::string endpoint = "http://127.0.0.1:" + std::to_string(m_port) + "/time.wsdl";
    // Each pass searches again from the start, which ends because the inserted address never
    // contains the placeholder; 8 is the length of "ENDPOINT".
    for (auto at = m_body.find("ENDPOINT"); at != std::string::npos; at = m_body.find("ENDPOINT")) {
      m_body.replace(at, 8, endpoint);
    }
    std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(m_body.size()) +
        "\r\nConnection: close\r\n\r\n" + m_body;
    (void)!write(c, reply.data(), reply.size());
    close(c);
  }
  std::string m_body;
  std::string m_request;
  int m_fd = -1;
  int m_port = 0;
  std::thread m_thread;
};

}  // namespace

TEST(TimeServiceClient, CallsCurrentAndReadsTheResult) {
  OneShotHttpServer server(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"ENDPOINT\">"
      "<SOAP-ENV:Body><ns1:currentResponse><result>2026-12-16 09:30:05</result></ns1:currentResponse>"
      "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
  std::string endpoint = "http://127.0.0.1:" + std::to_string(server.port()) + "/time.wsdl";
  auto result = velmora::servertime::queryCurrentTime(endpoint, 5);
  EXPECT_EQ(result, "2026-12-16 09:30:05");
  EXPECT_NE(server.request().find("current"), std::string::npos);
}

TEST(TimeServiceClient, NoServerGivesNothing) {
  // Nothing is expected to listen on loopback port 1, so the connection fails without any server
  // object.
  EXPECT_FALSE(velmora::servertime::queryCurrentTime("http://127.0.0.1:1/time.wsdl", 2));
}
