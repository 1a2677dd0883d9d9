#pragma once

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace velmora::gateway {

// A port text from outside (a reply, a server list) as a number: its leading
// decimal digits, 0 when there are none or they are no port (1-65535).
inline int portFromText(std::string_view text) {
  int port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end == text.data() || port < 1 || port > 65535) return 0;
  return port;
}

// One server the login gateway assigned to the account: ten texts from the
// reply (fields 0-9) and the trading window the client adds (10, 11).
struct ServerRecord {
  static constexpr std::size_t kReplyFields = 10;
  std::array<std::string, 12> fields;

  // "TRADE", "QUERY", "PROXYTRADE", "PROXYQUERY", or the market's name.
  const std::string& role() const { return fields[0]; }
  const std::string& host() const { return fields[3]; }
  const std::string& port() const { return fields[4]; }
  int portNumber() const { return portFromText(fields[4]); }
  // "1" market data ... "6" proxy query.
  const std::string& type() const { return fields[6]; }
  // Sent with the re-login at this server.
  const std::string& range() const { return fields[9]; }
  const std::string& windowStart() const { return fields[10]; }
  const std::string& windowEnd() const { return fields[11]; }

  bool operator==(const ServerRecord&) const = default;
};

}  // namespace velmora::gateway
